/*
 * Lets the user pick a stored mail account in the shared search window over the open accounts
 * table, then reads the address and password from the row that the search leaves current.
 */
#include "mail/account_choice.h"

#include "data/data_module.h"
#include "ui/common/search_window.h"

std::optional<MailAccount> ChooseMailAccount()
{
    TDMDB *dm = DM();
    if (!dm || !dm->ztGmailAccount->isActive())
        return std::nullopt;
    ds::DataSet &accounts = *dm->ztGmailAccount;
    if (OpenSearchWindow(&accounts, QStringLiteral("gmail"), QStringLiteral("Gmail"),
                         QStringLiteral("gmail_account")) != QDialog::Accepted)
        return std::nullopt;
    return MailAccount{accounts.value(QStringLiteral("gmail")).toString(),
                       accounts.value(QStringLiteral("password")).toString()};
}
