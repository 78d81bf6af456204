#pragma once
// The windows of the member register, registered by class name (called
// from app/window_classes.cpp).

// The member form, its family link record and the member search.
void RegisterMemberWindows();
// The association with its officers, the activity, the enrolment window
// and the enrolment record.
void RegisterActivityWindows();
// The list windows of every register.
void RegisterListWindows();
// The small reference-table forms.
void RegisterReferenceForms();
