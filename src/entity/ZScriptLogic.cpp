/*
 * Runs script lines and evaluates conditions. A line is checked for length, split into the word
 * list of its nesting level, hashed by its first word and handed to the handler lists; a condition
 * that no handler accepts is read as a comparison of two operands. Node trees recurse down to such
 * condition lines. Deferred lines and calls share one queue, which a later pass works through in
 * order. The word stacks, queue, hooks and depth counters are plain static state, so calls must
 * come from one thread at a time.
 */
#include "entity/ZScriptLogic.h"

#include <cmath>
#include <cstdio>

#include "core/ZLog.h"
#include "core/ZRTTIBase.h"
#include "core/ZTokenizer.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptHandlers.h"

namespace
{
struct ScriptNames
{
    ZHashedString self{"Self"};
    ZHashedString context{"Context"};
    ZHashedString other{"Other"};
    ZHashedString player{"Player"};
    ZHashedString world{"World"};
    ZHashedString enemy{"Enemy"};
    ZHashedString friendWord{"Friend"};
    ZHashedString friendly{"Friendly"};
    ZHashedString text{"Text"};
    ZHashedString condition{"Condition"};
    ZHashedString expression{"Expression"};
    ZHashedString combination{"Combination"};
    ZHashedString logic{"Logic"};
};

// The words are hashed once, on the first call; target words and node names are then compared by
// hash.
const ScriptNames& Names()
{
    static const ScriptNames names;
    return names;
}

// One word list per nesting level, reused without freeing. A line of fewer
// words than the one before it must not leave that line's words readable
// past its end, so the slots an earlier line used are emptied.
struct WordStack
{
    ZArray<ZString> lists[kMaxScriptDepth];
    // Word count of the last line split at each level, which is how many slots may still hold old
    // text.
    u32 used[kMaxScriptDepth] = {};
    // Number of lines of this kind now being run, and so the index of the list the next line gets.
    // Callers check it against kMaxScriptDepth before Fill, which does not check it itself, and
    // raise it only afterwards.
    u32 depth = 0;

    ZArray<ZString>& Fill(const ZString& text)
    {
        ZArray<ZString>& words = lists[depth];
        words.SetNoShrink(true);
        ZTokenizer::Tokenize(text, words);
        ZString* slots = words.Data();
        // After a line of five words, a line of two empties slots 2, 3 and 4. These lie past
        // Count, so the capacity bound is what keeps the loop inside the buffer.
        const u32 limit = used[depth] < words.Capacity() ? used[depth] : words.Capacity();
        for (u32 i = words.Count(); i < limit; ++i)
            slots[i] = ZString();
        used[depth] = words.Count();
        return words;
    }
};

WordStack& ActionWords()
{
    static WordStack stack;
    return stack;
}

// Kept apart from the action stack, so a command that evaluates a condition does not lose its own
// words, and each kind has its own depth count.
WordStack& ConditionWords()
{
    static WordStack stack;
    return stack;
}

ZArray<DeferredAction>& DeferredList()
{
    static ZArray<DeferredAction> list;
    return list;
}

// Both hooks are null until installed and are tested before each use.
ZScriptPositionQuery positionQuery = nullptr;
ZScriptAllegianceQuery allegianceQuery = nullptr;

// Condition trees nest through "Expression" and "Condition" nodes.
constexpr u32 kMaxConditionTreeDepth = 256;
// Raised only around the children of a combination, so it counts the "Combination" nodes open on
// the current call path.
u32 conditionTreeDepth = 0;

void LogRefused(const char* what, const ZString& text)
{
    if (!ZLog::IsLoggingEnabled())
        return;
    char line[192];
    // The reason is at most 95 bytes when built in a caller's buffer; with 64 bytes of text and 24
    // of fixed wording that makes 183, which fits in 192.
    std::snprintf(line, sizeof(line), "Script: %s; not run: \"%.64s%s\"", what, text.GetText(),
                  text.Length() > 64 ? "..." : "");
    ZLog::LogLine(line);
}

// False (with a log line) for a line too long to be run.
bool LineFits(const ZString& text)
{
    // The limit itself is allowed: 2048 bytes pass, 2049 do not.
    if (text.Length() <= kMaxScriptLineBytes)
        return true;
    char what[96];
    std::snprintf(what, sizeof(what), "line of %d bytes is longer than %d", text.Length(), kMaxScriptLineBytes);
    LogRefused(what, text);
    return false;
}

bool WordCountFits(const ZArray<ZString>& words, const ZString& text)
{
    // This can only be tested after the split. Callers do so before raising the stack depth, so a
    // refusal leaves nothing to undo.
    if (words.Count() <= kMaxScriptWords)
        return true;
    char what[96];
    std::snprintf(what, sizeof(what), "line of %u words has more than %u", words.Count(), kMaxScriptWords);
    LogRefused(what, text);
    return false;
}

ZHashedString HashWord(const ZString& word) { return ZHashedString(word.GetText()); }

ZEntity* EntityOf(ZHandle handle) { return ComponentCast<ZEntity>(ResolveHandle(handle)); }

ZEntity* PlayerEntity() { return EntityOf(ZEntityHost::Get()->GetPlayerHandle()); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "Enemy" (wantDifferent) and "Friend": the other party's entity when
// either side has no allegiance or the allegiances differ (or are equal).
ZEntity* ResolveByAllegiance(ZHandle context, ZHandle other, bool wantDifferent)
{
    ZRTTIBase* contextObject = ResolveHandle(context);
    ZRTTIBase* otherObject = ResolveHandle(other);
    i32 a = 0;
    i32 b = 0;
    // Without the hook or the object, a side counts as having no allegiance. Then "Enemy" and
    // "Friend" both give the other party.
    const bool hasA = allegianceQuery && contextObject && allegianceQuery(contextObject, a);
    const bool hasB = allegianceQuery && otherObject && allegianceQuery(otherObject, b);
    if (!hasA || !hasB)
        return ComponentCast<ZEntity>(otherObject);
    // With allegiances 1 and 2, a != b is true: "Enemy" (wantDifferent true) gives the other
    // entity and "Friend" gives null. With 1 and 1 it is the reverse.
    return (a != b) == wantDifferent ? ComponentCast<ZEntity>(otherObject) : nullptr;
}
} // namespace

ZRTTIBase* ResolveHandle(ZHandle handle)
{
    // Id 0 means no object, so the handle table is not asked.
    if (handle.GetId() == 0)
        return nullptr;
    return ZHandleTable::GetInstance()->Resolve(handle);
}

void SetScriptPositionQuery(ZScriptPositionQuery query) { positionQuery = query; }
void SetScriptAllegianceQuery(ZScriptAllegianceQuery query) { allegianceQuery = query; }

void RunActionNow(const ZString& text, ZHandle context, ZHandle other)
{
    if (text.IsEmpty() || !LineFits(text))
        return;
    WordStack& stack = ActionWords();
    // Depths 0 to 31 have a list; a line nested inside 32 running ones is refused, as there is no
    // list to split it into.
    if (stack.depth >= kMaxScriptDepth)
    {
        LogRefused("actions nested too deep", text);
        return;
    }
    ZArray<ZString>& words = stack.Fill(text);
    if (words.Count() == 0 || !WordCountFits(words, text))
        return;
    const ZHashedString name = HashWord(words[0]);
    // The level counts as taken while the command runs. A handler that calls RunActionNow then has
    // its line split into the next list, and the words passed here stay intact. The decrement must
    // follow on every path, or the level is lost for good.
    ++stack.depth;
    RunScriptCommand(name, words, context, other);
    --stack.depth;
}

void DeferAction(const ZString& text, ZHandle context, ZHandle other)
{
    // The call member stays null, which marks the entry as a line. The text is not checked here:
    // an empty or overlong line is queued and dropped when its turn comes.
    DeferredAction action;
    action.text = text;
    action.context = context;
    action.other = other;
    DeferredList().Add(action);
}

void DeferCall(ZDeferredCall call, ZHandle context, ZHandle other)
{
    // An entry with a null call would be taken for a line in the deferred pass.
    if (!call)
        return;
    DeferredAction action;
    action.context = context;
    action.other = other;
    action.call = call;
    DeferredList().Add(action);
}

bool IsCallDeferred(ZDeferredCall call, ZHandle context)
{
    // Only the function and the context's id are compared, not the other party. Entries already
    // run in the current pass still count, since the list is cleared only at the end of the pass.
    for (const DeferredAction& action : DeferredList())
        if (action.call == call && action.context.GetId() == context.GetId())
            return true;
    return false;
}

const ZArray<DeferredAction>& GetDeferredActions() { return DeferredList(); }

void RunDeferredActions()
{
    static bool running = false;
    // A handler or call that asks for a pass during the pass returns at once. The outer loop
    // reaches whatever it queued.
    if (running)
        return;
    running = true;

    ZArray<DeferredAction>& list = DeferredList();
    u32 index = 0;
    // Count is read again each round, so actions appended by a running action are reached in the
    // same pass.
    for (; index < list.Count(); ++index)
    {
        if (index == kMaxDeferredPerPass)
            break;
        // A copy: running it may append to the list and move its entries.
        const DeferredAction action = list[index];
        if (action.call)
            action.call(action.context, action.other);
        else
            RunActionNow(action.text, action.context, action.other);
    }

    if (index < list.Count())
    {
        // Actions that keep deferring more actions would hold the step
        // forever; what is left waits for the next pass.
        if (ZLog::IsLoggingEnabled())
        {
            char line[128];
            std::snprintf(line, sizeof(line),
                          "Script: more than %u deferred actions in one step; %u wait for the next step",
                          kMaxDeferredPerPass, list.Count() - index);
            ZLog::LogLine(line);
        }
        // The entries not yet run are copied aside, as Reset empties the list, and put back in
        // order. With 5000 queued, entries 0 to 4095 run and the other 904 head the list for the
        // next pass.
        ZArray<DeferredAction> rest;
        for (u32 i = index; i < list.Count(); ++i)
            rest.Add(list[i]);
        list.Reset();
        list.Append(rest);
    }
    else
    {
        list.Reset();
    }
    running = false;
}

bool EvaluateCondition(const EZNode& node, ZHandle context, ZHandle other)
{
    const ScriptNames& names = Names();
    // "Text" wins over a "Condition" child when the node has both. With neither, the condition is
    // false. This function and ParseExpressionTree call each other down the tree until a line is
    // reached.
    if (const ZString* text = node.FindValue(names.text))
        return EvaluateConditionText(*text, context, other);
    const EZNode& condition = node.FindChild(0, names.condition);
    if (condition.IsNull())
        return false;
    return ParseExpressionTree(condition, context, other);
}

bool ParseExpressionTree(const EZNode& condition, ZHandle context, ZHandle other)
{
    const ScriptNames& names = Names();
    // An "Expression" child is tried before a "Combination". Once found it decides the result,
    // even when it has no "Text" and so gives false.
    const EZNode& expression = condition.FindChild(0, names.expression);
    if (!expression.IsNull())
    {
        const ZString* text = expression.FindValue(names.text);
        return text ? EvaluateConditionText(*text, context, other) : false;
    }

    const EZNode& combination = condition.FindChild(0, names.combination);
    if (combination.IsNull())
        return false;
    const ZString* logic = combination.FindValue(names.logic);
    if (!logic)
        return false;
    const bool isAnd = logic->EqualsNoCase("AND");
    if (!isAnd && !logic->EqualsNoCase("OR"))
        return false;
    // Bounds the recursion, so that deeply nested data cannot exhaust the call stack; a
    // combination beyond the limit is false.
    if (conditionTreeDepth >= kMaxConditionTreeDepth)
        return false;

    ZArray<EZNode> expressions;
    // Children of other names take no part in the result.
    for (const EZNode& child : combination.GetChildren())
    {
        if (child.GetName() == names.expression)
            expressions.Add(child);
    }

    ++conditionTreeDepth;
    // The result starts at the value that leaves the question open, and the loop runs while it
    // keeps that value: AND stops at the first false, OR at the first true. For OR over false,
    // true, false the third child is not evaluated.
    bool result = isAnd;
    for (u32 i = 0; i < expressions.Count() && result == isAnd; ++i)
        result = EvaluateCondition(expressions[i], context, other);
    --conditionTreeDepth;
    return result;
}

bool EvaluateConditionText(const ZString& text, ZHandle context, ZHandle other)
{
    if (text.IsEmpty() || !LineFits(text))
        return false;
    // The same order as in RunActionNow: check the depth, split, then raise the depth around the
    // handlers.
    WordStack& stack = ConditionWords();
    if (stack.depth >= kMaxScriptDepth)
    {
        LogRefused("conditions nested too deep", text);
        return false;
    }
    ZArray<ZString>& words = stack.Fill(text);
    if (words.Count() == 0 || !WordCountFits(words, text))
        return false;

    const ZHashedString name = HashWord(words[0]);
    bool result = false;
    ++stack.depth;
    // In "Coins ge 3" no handler need know "Coins"; the line is then compared as it stands. The
    // fallback stays inside the raised depth because it still reads these words.
    if (!EvaluateScriptCondition(result, name, words, context, other))
        result = EvaluateComparison(words, context, other);
    --stack.depth;
    return result;
}

i32 ParseComparisonOperator(const ZString& word)
{
    // The code is the position plus one, so "eq" gives 1 and "ge" gives 6. ZDatum::Compare
    // receives these codes, so the order of the table must match its numbering.
    static const char* const kOperators[] = {"eq", "ne", "lt", "le", "gt", "ge"};
    for (i32 i = 0; i < 6; ++i)
    {
        if (word.EqualsNoCase(kOperators[i]))
            return i + 1;
    }
    return kCompareNone;
}

// A comparison needs all three words: a line cut short is false, whatever
// an empty operand would compare as.
bool EvaluateComparison(const ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    // Words after the third are ignored.
    if (words.Count() < 3)
        return false;
    const i32 op = ParseComparisonOperator(ScriptWord(words, 1));
    // Both operands start as default values and stay so when a proximity word cannot be measured;
    // the comparison still takes place.
    ZDatum left;
    ReadExpressionOperand(context, other, ScriptWord(words, 0), left);
    ZDatum right;
    ReadExpressionOperand(context, other, ScriptWord(words, 2), right);
    if (op == kCompareNone)
        return false;
    return ZDatum::Compare(op, left, right);
}

void ReadExpressionOperand(ZHandle context, ZHandle other, const ZString& word, ZDatum& out)
{
    // A missing word is the empty string; it never names a data value.
    if (word.IsEmpty())
    {
        out = ZDatum::MakeString(word);
        return;
    }

    const char first = word.GetText()[0];
    // The first byte alone decides, so a data value whose name begins with a digit or "-" cannot
    // be read here. "3.5" becomes a float and "-2" an integer.
    if (IsDigit(first) || first == '-')
    {
        if (word.Find(ZString(".")) >= 0)
            out = ZDatum::MakeFloat(word.ToFloat());
        else
            out = ZDatum::MakeInt(word.ToInt());
        return;
    }
    if (first == '\'' || first == '"')
    {
        // 'red' has length 5, so Mid(1, 3) leaves red. A lone quote has nothing between its ends
        // and gives the empty string. The last byte is dropped without a look at what it is.
        out = ZDatum::MakeString(word.Length() >= 2 ? word.Mid(1, word.Length() - 2) : ZString());
        return;
    }
    if (word.EqualsNoCase("true") || word.EqualsNoCase("false"))
    {
        out = ZDatum::MakeBool(word.EqualsNoCase("true"));
        return;
    }
    const bool xProximity = word.EqualsNoCase("playerxprox");
    if (xProximity || word.EqualsNoCase("playeryprox"))
    {
        ZEntity* self = EntityOf(context);
        ZEntity* player = PlayerEntity();
        ZVector3 a;
        ZVector3 b;
        // With the context's entity at x 10 and the player at x 4, "playerxprox" gives 6.0, and
        // the same with the two swapped. If the hook, an entity or a position is missing, out is
        // left as the caller set it.
        if (positionQuery && self && player && positionQuery(self, a) && positionQuery(player, b))
            out = ZDatum::MakeFloat(std::fabs(xProximity ? a.x - b.x : a.y - b.y));
        return;
    }

    const ZHashedString name = HashWord(word);
    // The first party that has the value hides the same name on the later ones, so the order
    // context, other, player matters.
    if (ResolveHandle(context) && GetTargetDatum(context, name, out))
        return;
    if (ResolveHandle(other) && GetTargetDatum(other, name, out))
        return;
    if (ZEntity* player = PlayerEntity())
    {
        if (GetTargetDatum(ZHandle::FromObject(player), name, out))
            return;
    }
    // This lets a line use bare text: in "State eq open" the right operand is the string "open",
    // unless one of the three parties has a value of that name.
    out = ZDatum::MakeString(word);
}

ZEntity* ResolveTargetEntity(u32 hashedWord, ZHandle context, ZHandle other)
{
    const ScriptNames& names = Names();
    // The caller passes a bare hash, which is wrapped again so that it can be compared with the
    // stored names.
    const ZHashedString word = ZHashedString::FromValue(hashedWord);
    if (word == names.self || word == names.context)
        return EntityOf(context);
    if (word == names.other)
        return EntityOf(other);
    if (word == names.player)
        return PlayerEntity();
    if (word == names.enemy)
        return ResolveByAllegiance(context, other, true);
    if (word == names.friendWord || word == names.friendly)
        return ResolveByAllegiance(context, other, false);
    return nullptr; // "World" and every other word
}

// The datum functions below all find their component here, so their null test covers both a handle
// that resolves to nothing and an object without data.
ZDataComponent* GetTargetDataComponent(ZHandle target)
{
    return ComponentCast<ZDataComponent>(ResolveHandle(target));
}

bool GetTargetDatum(ZHandle target, ZHashedString name, ZDatum& out)
{
    ZDataComponent* data = GetTargetDataComponent(target);
    // Without a data component the call is skipped and out is not written.
    return data && data->GetDatum(name, out);
}

bool AddToTargetDatum(ZHandle target, ZHashedString name, const ZDatum& operand)
{
    ZDataComponent* data = GetTargetDataComponent(target);
    // False can come from the missing component or from the component's own answer; the caller
    // cannot tell which. The subtract, min and max functions work the same way.
    return data && data->AddToDatum(name, operand);
}

bool SubtractFromTargetDatum(ZHandle target, ZHashedString name, const ZDatum& operand)
{
    ZDataComponent* data = GetTargetDataComponent(target);
    return data && data->SubtractFromDatum(name, operand);
}

bool MinTargetDatum(ZHandle target, ZHashedString name, const ZDatum& operand)
{
    ZDataComponent* data = GetTargetDataComponent(target);
    return data && data->MinDatum(name, operand);
}

bool MaxTargetDatum(ZHandle target, ZHashedString name, const ZDatum& operand)
{
    ZDataComponent* data = GetTargetDataComponent(target);
    return data && data->MaxDatum(name, operand);
}

bool SetTargetDatum(ZHandle target, ZHashedString name, const ZDatum& value)
{
    ZDataComponent* data = GetTargetDataComponent(target);
    if (!data)
        return false;
    // Runs before SetDatum so that the name exists when the value is stored.
    data->InitDatum(name);
    return data->SetDatum(name, value);
}

bool InitTargetDatum(ZHandle target, ZHashedString name, const ZDatum& value)
{
    ZDataComponent* data = GetTargetDataComponent(target);
    if (!data)
        return false;
    // Unlike SetTargetDatum, this keeps a value that is already there: with Coins at 7,
    // initialising it to 0 leaves 7.
    if (data->HasDatum(name))
        return true;
    data->InitDatum(name);
    return data->SetDatum(name, value);
}

bool ClearTargetData(ZHandle target)
{
    ZDataComponent* data = GetTargetDataComponent(target);
    if (!data)
        return false;
    data->ClearData();
    return true;
}
