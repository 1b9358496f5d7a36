#pragma once
// The details sheet of a closed activity on the history screen: the activity's figures and each
// cashier's count record (pages/activity_details.h). Read-only; "Fermer" closes it.

#include "pages/activity_details.h"

class QWidget;

QWidget* createActivityDetailsView(const ActivityDetails& details);
