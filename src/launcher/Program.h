#pragma once
// The program's start and end: the units' start-up steps, the twelve windows created in
// their order, the event loop, and their destruction in reverse order.

namespace Program {

// The start-up steps of the units, before any window exists.
void StartUnits();
// Sets the application's title and creates the twelve windows in the program's order.
void CreateWindows();
// Shows the main window, as the event loop does when it starts.
void ShowMainWindow();
// Destroys the windows in the reverse order of their creation.
void DestroyWindows();
// Ends the event loop: the launcher was closed.
void Quit();
bool QuitRequested();

// The whole run, as main() starts it.
int Run(int argc, char** argv);

}  // namespace Program
