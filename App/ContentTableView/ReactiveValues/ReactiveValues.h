#pragma once
// All the reactive sources, for code that builds conditional display networks.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanDelay.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanJunction.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanNegation.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanValuedObserver.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/ReactiveValues/ReactiveExpressionParser.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValuedExpression.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValuedObserver.h"
#include "App/ContentTableView/ReactiveValues/ReactivePatternMatch.h"
#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"
