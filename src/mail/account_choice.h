#pragma once
// Picking the sending account among the user's mail accounts.
#include <QString>

#include <optional>

struct MailAccount {
    QString address;
    QString password;
};

// The search window over the stored accounts; the chosen account, or none
// when the user cancelled (or the accounts are not open).
std::optional<MailAccount> ChooseMailAccount();
