#pragma once
// Registers the printed reports by class name (TfmQRListaSocios...).
void RegisterReports();
