/* Ids of resources that the resource scripts define and the code loads by number. */
#pragma once

/* The application icon, which the tray and the hidden window's class show. */
#define IDI_MONOVUE 128
/* Where Windows looks for the manifest of a program's own file (resource type 24). */
#define MONOVUE_MANIFEST_ID 1
#define MONOVUE_RT_MANIFEST 24
