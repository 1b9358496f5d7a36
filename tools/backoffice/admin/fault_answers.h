#pragma once
// What each fault does to an answer.

#include "admin/fault_plan.h"
#include "http/http_exchange.h"

// The answer that stands in for the real one (kinds that replace it).
HttpResponse faultAnswer(const FaultRule& rule);
// The real answer spoiled by the rule: delayed, re-encoded, or replaced.
HttpResponse spoiledAnswer(const FaultRule& rule, HttpResponse real);
