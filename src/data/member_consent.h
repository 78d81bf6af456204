#pragma once
// The members' consents under the data protection rules: to the processing
// of their data (the date it was given), to photos and images and to
// communications not about their dues (yes or no, each with the date of
// the answer). What is missing, member by member, for the printed list;
// who of a message's members may receive one not about dues. Each reads
// with one query of its own; members whose data was erased are left out.
#include <QList>
#include <QString>
#include <QStringList>

class TDMDB;

// One member missing some consent.
struct MemberConsentGap {
    qint64 id = 0;
    QString number; // codigo_interno
    QString name;
    bool active = false;          // not deactivated, and not left (no exit date, or a later one)
    bool noDataConsent = false;   // no date of consent to the processing of data
    bool imageUnanswered = false; // photos and images: not answered
    bool communicationsUnanswered = false;
};
// "Dados, Imagens, Comunicações": what the member is missing, in that order.
QString MissingConsentText(const MemberConsentGap &gap);

// Every member missing a consent: no data-processing date, or images or
// communications not answered. Active members first, each part by name.
QList<MemberConsentGap> MembersWithoutConsent(TDMDB &dm);

// A member a message is meant for, with the address on its record.
struct ConsentRecipient {
    qint64 id = 0;
    QString name;
    QString email; // as stored (it may hold several addresses)
};
// Who of `members` may receive a message not about dues (communications
// answered yes) and who is left out (not answered, or no). Ids that are no
// member, or whose data was erased, are in neither.
struct CommunicationAudience {
    QList<ConsentRecipient> allowed;
    QList<ConsentRecipient> leftOut;
};
CommunicationAudience CommunicationRecipients(TDMDB &dm, const QList<qint64> &members);

// The members whose e-mail holds one of `addresses` (compared without case
// and blanks; a record may hold several addresses separated by ";" or ",").
QList<qint64> MembersWithAddresses(TDMDB &dm, const QStringList &addresses);

// The addresses of a recipients text ("a@x.pt; b@y.pt, c@z.pt"), trimmed,
// the empty ones dropped.
QStringList SplitAddresses(const QString &recipients);

// `addresses` less those of the members left out; an address an allowed
// member also has stays (a family sharing one address).
QStringList AddressesAllowed(const QStringList &addresses, const CommunicationAudience &audience);
