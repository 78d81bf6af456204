#pragma once
// The dues windows, registered by class name (called from
// app/window_classes.cpp).
void RegisterDuesWindows();
