#pragma once
// Combo boxes named for assistive technology by what a person sees beside
// them. Qt names a combo box by its current value on Linux, so a screen
// reader announced the search field's choice ("Nome") instead of its label
// ("Procurar por"). Once installed, a combo box is named by its accessible
// name, else by the label whose buddy it is, else by its value as before;
// its value stays the chosen text.

// Installs the naming for every combo box made from then on (once per
// program; later calls do nothing).
void NameComboBoxesByTheirLabels();
