#pragma once
// The direct-debit windows, registered by class name for the main window.
void RegisterMandateWindows();    // TfmAutorizacoesDebito
void RegisterCollectionWindows(); // TfmCobrancaDebito
