#pragma once
// The keys every window answers alike: Ctrl+S saves, Ctrl+F searches,
// Ctrl+P prints and F5 shows the register again. A window names what each
// key does; a key without an action is left free.
#include <functional>

class QWidget;

struct WindowKeys {
    std::function<void()> save;    // Ctrl+S
    std::function<void()> search;  // Ctrl+F
    std::function<void()> print;   // Ctrl+P
    std::function<void()> refresh; // F5
};

// Binds the keys to `window` and whatever it holds (a tab page answers
// only while the focus is in it).
void AddWindowKeys(QWidget *window, const WindowKeys &keys);
