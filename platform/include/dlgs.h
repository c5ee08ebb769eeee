#pragma once
// The control identifiers of the common dialogs, as programs that answer or extend them use
// them: the Open and Save As dialog's file types list, folder and file name field (the classic
// dialog's edit, or the Explorer-style dialog's combo box).
#define cmb1 0x0470
#define cmb2 0x0471
#define cmb13 0x047C
#define edt1 0x0480
