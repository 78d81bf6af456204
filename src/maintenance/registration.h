#pragma once
// Registers the maintenance windows by class name, one function per family:
// backup and the script runner, the self-update, export and import.
void RegisterBackupWindows();
void RegisterUpdateWindows();
void RegisterExportWindows();
