#pragma once
// The display cache's table of PnP manufacturer ids and the names the SDK reports for them.

// The name for a three-letter id (exact comparison); null when the table has no such id.
const char* FindManufacturerName(const char* pnpId);
