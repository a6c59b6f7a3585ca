// Script logic: actions, deferred actions, conditions, comparisons, operands
// and the target words of commands.
//
// An action is a command line: a command word, usually a target word, and
// arguments ("add Self Coins 1"). It is split into words and offered to the
// command handlers (ZScriptHandlers.h), at once or at the next fixed step.
//
// A condition is a condition line or a tree of nodes:
//   Query/Expression  a "Text" attribute (one line) or a "Condition" child
//   Condition         an "Expression" child with "Text", or a "Combination"
//   Combination       "Logic" "AND" or "OR" (any case) over its
//                     "Expression" children, evaluated in order until the
//                     result is decided; no children: AND true, OR false
// A condition line is offered to the condition handlers by its first word;
// when none knows it, it is read as a comparison of three words: left
// operand, operator ("eq" "ne" "lt" "le" "gt" "ge", any case), right
// operand. The left operand's type decides the comparison (ZDatum).
//
// Operands: a word beginning with a digit or "-" is a number (float when it
// holds "."), a word beginning with a quote a string (without its first and
// last byte), "True"/"False" a bool, "playerxprox"/"playeryprox" the
// distance to the player along x or y; any other word names a data value of
// the context, the other party or the player (the first found), or else is
// a string of the word itself.
//
// Target words: "Self"/"Context" the context's entity, "Other" the other
// party's, "Player" the player's, "World" none, "Enemy" and
// "Friend"/"Friendly" the other party's entity by allegiance.
//
// Lines from data are bounded: a line longer than kMaxScriptLineBytes or of
// more than kMaxScriptWords words is not run (a log line says so), actions
// nest at most kMaxScriptDepth deep, and one deferred pass runs at most
// kMaxDeferredPerPass actions (the rest wait for the next pass). Each
// nesting level has its own word list, so a command that runs further
// actions keeps its own words.
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "entity/ZDatum.h"

class ZEntity;
class ZRTTIBase;
class ZDataComponent;

constexpr i32 kMaxScriptLineBytes = 2048;
constexpr u32 kMaxScriptWords = 64;
constexpr u32 kMaxScriptDepth = 32;
constexpr u32 kMaxDeferredPerPass = 4096;

// A function queued for the deferred pass in place of a line.
typedef void (*ZDeferredCall)(ZHandle context, ZHandle other);

struct DeferredAction
{
    ZString text;
    ZHandle context;
    ZHandle other;
    // Set for a queued call; the text is then empty and not run.
    ZDeferredCall call = nullptr;
};

// Runs one command line at once; an empty line does nothing.
void RunActionNow(const ZString& text, ZHandle context, ZHandle other);
// Queues a copy of the line for the next RunDeferredActions.
void DeferAction(const ZString& text, ZHandle context, ZHandle other);
// Queues a call for the next RunDeferredActions, in order with the lines.
void DeferCall(ZDeferredCall call, ZHandle context, ZHandle other);
// Whether the queue holds the call with that context.
bool IsCallDeferred(ZDeferredCall call, ZHandle context);
// Runs and empties the queue, once per fixed game step. Actions deferred
// while it runs run in the same pass (up to kMaxDeferredPerPass in all).
void RunDeferredActions();
// The queued actions (for tests and tools).
const ZArray<DeferredAction>& GetDeferredActions();

// A "Query" node, or an "Expression" node of a "Combination".
bool EvaluateCondition(const EZNode& node, ZHandle context, ZHandle other);
// One "Condition" node.
bool ParseExpressionTree(const EZNode& condition, ZHandle context, ZHandle other);
// One condition line.
bool EvaluateConditionText(const ZString& text, ZHandle context, ZHandle other);
// Words 0 to 2 as left operand, operator, right operand; false for a line
// of fewer than three words.
bool EvaluateComparison(const ZArray<ZString>& words, ZHandle context, ZHandle other);
// The operator code of a word (kCompareNone for none).
i32 ParseComparisonOperator(const ZString& word);

// Writes out only when the word gives a value (see above).
void ReadExpressionOperand(ZHandle context, ZHandle other, const ZString& word, ZDatum& out);

// The entity a target word names, or null.
ZEntity* ResolveTargetEntity(u32 hashedWord, ZHandle context, ZHandle other);

// The named values of a target object's entity. Each answers false and
// does nothing when the target resolves to nothing or has no data
// component.
ZDataComponent* GetTargetDataComponent(ZHandle target);
bool GetTargetDatum(ZHandle target, ZHashedString name, ZDatum& out);
bool AddToTargetDatum(ZHandle target, ZHashedString name, const ZDatum& operand);
bool SubtractFromTargetDatum(ZHandle target, ZHashedString name, const ZDatum& operand);
bool MinTargetDatum(ZHandle target, ZHashedString name, const ZDatum& operand);
bool MaxTargetDatum(ZHandle target, ZHashedString name, const ZDatum& operand);
// Creates the value when missing, then sets it.
bool SetTargetDatum(ZHandle target, ZHashedString name, const ZDatum& value);
// Creates and sets the value only when missing; true when it existed.
bool InitTargetDatum(ZHandle target, ZHashedString name, const ZDatum& value);
// Removes every named value of the target.
bool ClearTargetData(ZHandle target);

// What the script logic asks of the components of the layers above the
// entity library (the player's handle comes from ZEntityHost). Each hook
// may be null, which answers "no such component".
//   position   the position of an entity's spatial component;
//   allegiance the allegiance of an object's allegiance component.
typedef bool (*ZScriptPositionQuery)(ZEntity* entity, ZVector3& position);
typedef bool (*ZScriptAllegianceQuery)(ZRTTIBase* object, i32& allegiance);

void SetScriptPositionQuery(ZScriptPositionQuery query);
void SetScriptAllegianceQuery(ZScriptAllegianceQuery query);

// The object behind a handle, or null.
ZRTTIBase* ResolveHandle(ZHandle handle);
