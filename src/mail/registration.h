#pragma once
// Registers the mail windows by class name: the mail window and the error
// report's sending (register_mail_windows.cpp), the account form and the
// mail log (register_mail_log_windows.cpp).
void RegisterMailWindows();
void RegisterMailLogWindows();
