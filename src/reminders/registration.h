#pragma once
// The dues reminders' window, registered by class name (called from
// app/window_classes.cpp).
void RegisterReminderWindows();
