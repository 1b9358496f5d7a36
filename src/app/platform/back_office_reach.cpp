/*
 * Turns each request's outcome into reachable or not, and signals only when that state flips.
 */
#include "platform/back_office_reach.h"

void BackOfficeReach::noteAnswer(int httpStatus) { set(httpStatus < 500); }

void BackOfficeReach::noteNoAnswer() { set(false); }

void BackOfficeReach::set(bool reachable)
{
    if (reachable == reachable_)
        return;
    reachable_ = reachable;
    emit reachabilityChanged(reachable);
}
