#pragma once
// A simulated editor program's main window, shown where asked: what the partition's benchmarks
// drag and snap.
#include <sim/Desktop.h>

#include <windows.h>

#include <cstdint>

namespace test {

// Starts an editor process on the machine's desktop and gives it a visible overlapped window;
// the window's handle.
inline uint32_t openEditorWindow(sim::Desktop& desktop, const sim::Rect& rect)
{
    sim::WindowDescription window;
    window.processId = desktop.startProcess(L"C:\\Program Files\\Editor\\editor.exe");
    window.className = L"EditorFrame";
    window.title = L"notes.txt - Editor";
    window.style = WS_OVERLAPPEDWINDOW;
    window.rect = rect;
    window.visible = true;
    return desktop.createWindow(window);
}

} // namespace test
