#pragma once
// The save and delete rules of the data module, one file per table family.
// Each installs its hooks on the shared table objects.
class TDMDB;
namespace ds {
class DataSet;
}

void InstallMemberRules(TDMDB &dm);     // rules_members.cpp: socio
void InstallActivityRules(TDMDB &dm);   // rules_activities.cpp: modalidade
void InstallEnrolmentRules(TDMDB &dm);  // rules_enrolments.cpp: modalidade_socio
void InstallDueRules(TDMDB &dm);        // rules_dues.cpp: quotas_socios
void InstallReceiptRules(TDMDB &dm);    // rules_receipts.cpp: recibo_header
void InstallOtherRules(TDMDB &dm);      // rules_others.cpp: users, mail accounts, association
// Fills `ano`, `mes` and `dia` from the date field when a row of the table
// object is saved (expense documents from their issue date, revenues from
// their date), so searches by year, month or day find them. Attached when
// start-up sets the table object up.
void AttachDatePartsRule(ds::DataSet &t, const QString &dateField);
