#pragma once
// Registers the receipt windows by class name: the issue dialog, the list
// and the editing window.
void RegisterReceiptWindows();
