#pragma once
// The plugging a machine description schedules (a monitor's <unplugged> elements), carried out
// on a thread of the machine at its machine times, so that the program meets it as it meets a
// person pulling the cable and putting it back: the monitor's device interface leaving and
// arriving, WM_DISPLAYCHANGE.
#include <sim/Displays.h>

namespace win32::display {

// Starts carrying out the schedule of `displays` (of the current machine) once; later calls,
// and machines without a schedule, do nothing.
void followPlugSchedule(sim::Machine& machine, sim::Displays& displays);

} // namespace win32::display
