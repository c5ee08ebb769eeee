#pragma once
// The control-library driver's colour part: the output's pixel-transformation pipeline, with a
// colour-space matrix block, a 1D look-up table (gamma) and a 3D look-up table, each reached
// through the block record the capability query reported for the display's output.
//
// The gamma table crosses this interface as interleaved (red, green, blue) triples of doubles in
// both directions; the library takes and gives it planar. Buffers are sized from the output's
// block, whatever size it reports.
#include "IntelControlEnumDriver.h"
#include "IntelControlSaturationTable.h"

#include <vector>

class CIntelControlNODDCDriver : public virtual CIntelControlEnumDriver {
public:
    CIntelControlNODDCDriver();

    // The output's current matrix block (144 bytes) into `buffer` when `*size` holds it;
    // `*size` becomes 144. 1 when the library answered.
    int GetDisplayGamut(VMKSDK::IDisplay* display, void* buffer, int* size);
    // Bytes 24 to 143 of the caller's 144-byte block as the output's matrix; 1 when the library
    // took it.
    int SetDisplayGamut(VMKSDK::IDisplay* display, const void* block, int size);
    // The library offers no read-back of the 3D table.
    int Get3DLUT(VMKSDK::IDisplay*, void*, int*) { return 0; }
    // N x N x N triples of doubles (`length` bytes, at least the table's); 1 when the library
    // took them, 0 when nothing was sent.
    int Set3DLUT(VMKSDK::IDisplay* display, const void* entries, int length);
    int Reset3DLUT(VMKSDK::IDisplay*) { return 0; }
    // Samples per channel x 3 interleaved doubles (`length` bytes, at least the table's).
    int SetDisplayGamma(VMKSDK::IDisplay* display, const void* bytes, int length);
    // The current table as interleaved doubles into `length` bytes (at least the table's).
    int GetDisplayGamma(VMKSDK::IDisplay* display, void* bytes, int length);
    // Samples per channel x 3 of the 1D table; N x N x N of the 3D table.
    int GetGammaLUTSize(VMKSDK::IDisplay* display, int* entries);
    int Get3DLUTSize(VMKSDK::IDisplay* display, int* entries);
    // The table generated from the six hue weights, sent as Set3DLUT sends one.
    int SetSaturation3DLUT(VMKSDK::IDisplay* display, const SaturationWeights& weights);
    int SetSaturation(VMKSDK::IDisplay*, int) { return 0; }

private:
    // Under the lock: the display's output and its block record of `type`.
    bool outputBlock(VMKSDK::IDisplay* display, std::uint32_t type, IntelControl::OutputHandle& output,
                     IntelControl::BlockConfig& block) const;
    // Under the lock: sends one block; the library's result.
    static IntelControl::Result setBlock(IntelControl::OutputHandle output, IntelControl::BlockConfig& block,
                                         std::uint32_t flags);
    int send3DLut(IntelControl::OutputHandle output, IntelControl::BlockConfig& block, std::vector<double>& table);
};
