// The run driver with host builtins: waits and resumes, the tail rule, arguments and results,
// and what happens when a builtin stops, restarts or clears the code that called it.
#include "NimbrelScript/ScriptCompiler.h"
#include "NimbrelScript/ScriptHost.h"
#include "NimbrelScript/ScriptRun.h"
#include "NimbrelScript/ScriptText.h"

#include "ScriptTestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A module with the builtins "probe(text)" and "hold(text)"; what they do is set per test.
class ScriptRun : public ::testing::Test {
protected:
    // One entry per builtin call: the text argument, the tail flag the run handed to the builtin
    // (1 when the call is the last thing its function does, as the tail test shows), and the host
    // word of the run.
    struct Record {
        std::string text;
        uint32_t tail;
        uint32_t hostWord;
    };
    using Action = std::function<Status(ScriptActivation* caller, ScriptBuiltinResult* result)>;

    // Each test gets a new VM and a module that already knows both builtins; TearDown only calls
    // ScriptVM_Destroy, and no module is destroyed on its own, not even those made in the
    // linked-module test.
    void SetUp() override
    {
        vm = ScriptVM_Create();
        module = ScriptModule_Create(vm, nullptr);
        Register(module);
    }
    void TearDown() override { ScriptVM_Destroy(vm); }

    void Register(ScriptModule* target)
    {
        // The fixture's address is bound to each builtin, so the static callbacks get their test
        // back through *bound1.
        const uintptr_t self = reinterpret_cast<uintptr_t>(this);
        // ASSERT inside a helper returns only from Register, not from SetUp or the test, so a
        // failed registration shows as a fatal failure while the test body still runs.
        ASSERT_GE(ScriptModule_RegisterBuiltin(vm, target, "probe", Probe, ScriptPackArgumentCode(0x4), self, 0), 0);
        ASSERT_GE(ScriptModule_RegisterBuiltin(vm, target, "hold", Hold, ScriptPackArgumentCode(0x4), self, 0), 0);
    }

    // Records the call, then leaves the outcome to probeAction; without one it returns
    // kScriptBuiltinResult with the result untouched, which BuiltinResultsAreStoredByType shows
    // becomes 1 in the caller.
    static Status Probe(ScriptVM* vm, ScriptModule* module, ScriptFunction* node, ScriptActivation* caller,
                        uint32_t hostWord, uint32_t, uintptr_t* bound1, uintptr_t*, uint32_t tail,
                        ScriptBuiltinResult* result, uint32_t, uint32_t)
    {
        ScriptRun* test = reinterpret_cast<ScriptRun*>(*bound1);
        // Parameters are counted from 1 here: index 1 is probe's only argument.
        const char* text = ScriptModule_GetParamString(vm, module, node, caller, 1);
        test->probes.push_back({text ? text : "(none)", tail, hostWord});
        return test->probeAction ? test->probeAction(caller, result) : kScriptBuiltinResult;
    }

    // Waits, unless the call is a tail.
    static Status Hold(ScriptVM* vm, ScriptModule* module, ScriptFunction* node, ScriptActivation* caller,
                       uint32_t hostWord, uint32_t, uintptr_t* bound1, uintptr_t*, uint32_t tail,
                       ScriptBuiltinResult*, uint32_t, uint32_t)
    {
        // Hold always answers kScriptWait; whether the run really suspends is decided afterwards
        // by the driver's tail rule, so the recorded tail flag tells which way it went.
        ScriptRun* test = reinterpret_cast<ScriptRun*>(*bound1);
        const char* text = ScriptModule_GetParamString(vm, module, node, caller, 1);
        test->holds.push_back({text ? text : "(none)", tail, hostWord});
        // Kept so tests can reach the activation that made the call; after that record is ended,
        // tests only read its generation and stack.
        test->waiting = caller;
        return kScriptWait;
    }

    // Compiles into the current module and runs its top-level code, so globals start from their
    // declared values each time; ASSERT here aborts only Compile.
    void Compile(const std::string& source)
    {
        ASSERT_GE(ScriptModule_CompileMemory(vm, module, source.data(), source.size()), 0) << TestLastError(vm);
        ASSERT_GE(TestRunTopLevel(vm, module), 0) << TestLastError(vm);
    }
    // Every run made here has host word 7 and no arguments; with reuse it continues a kept call,
    // and a resume value is stored into the leaf with ScriptModule_SetReturnLong before the driver
    // starts.
    Status Call(const char* name, bool reuse = false, uint32_t resume = kScriptNoResume, ScriptValue* result = nullptr)
    {
        return ScriptModule_Run(vm, module, name, reuse, 7, nullptr, 0, resume, result);
    }
    uint32_t GlobalLong(const char* name)
    {
        // The EXPECT reports a failed lookup by name, so a missing global does not pass silently.
        uint32_t value = 0xDEADu;
        EXPECT_GE(ScriptModule_GetLong(vm, module, name, &value, false), 0) << name;
        return value;
    }
    // Ended records stay in module->activations with a null stack, so the size of the vector is
    // not the number of live ones; this counts only records that still have a stack.
    size_t LiveActivations() const
    {
        size_t live = 0;
        for (const auto& activation : module->activations)
            live += activation->stack != nullptr;
        return live;
    }

    ScriptVM* vm = nullptr;
    ScriptModule* module = nullptr;
    std::vector<Record> probes;
    std::vector<Record> holds;
    Action probeAction;
    ScriptActivation* waiting = nullptr;
};

// The hold is not a tail (code follows it), so the run suspends with after still 0 and its
// activations kept.
TEST_F(ScriptRun, AWaitInTheMiddleSuspendsAndTheResumeValueBecomesTheCallsResult)
{
    Compile("var got = 0; var after = 0;\r\n"
            "function main() { probe(\"start\"); got = hold(\"click\"); after = 1; probe(\"end\"); }");
    EXPECT_EQ(Call("main"), kScriptWait);
    ASSERT_EQ(holds.size(), 1u);
    EXPECT_EQ(holds[0].text, "click");
    EXPECT_EQ(holds[0].tail, 0u);
    EXPECT_EQ(holds[0].hostWord, 7u);
    EXPECT_EQ(GlobalLong("after"), 0u);
    EXPECT_GT(LiveActivations(), 0u);

    // Reusing the kept call with resume value 5 makes hold's result 5; the driver had moved past
    // the call before suspending, so the run goes on at the assignment and probe("start") does not
    // run a second time.
    EXPECT_EQ(Call("main", true, 5), kScriptOk);
    EXPECT_EQ(GlobalLong("got"), 5u);
    EXPECT_EQ(GlobalLong("after"), 1u);
    ASSERT_EQ(probes.size(), 2u); // "start" did not run again
    EXPECT_EQ(probes[1].text, "end");
    EXPECT_EQ(LiveActivations(), 0u);
}

TEST_F(ScriptRun, AResumeWithoutValueLeavesTheCallsResultAtZero)
{
    // got starts at 9 and ends at 0: a resume without a value gives the call a result of 0; it
    // does not keep the old value of the global.
    Compile("var got = 9;\r\nfunction main() { got = hold(\"x\"); probe(\"after\"); }");
    EXPECT_EQ(Call("main"), kScriptWait);
    EXPECT_EQ(Call("main", true), kScriptOk);
    EXPECT_EQ(GlobalLong("got"), 0u);
}

// A statement whose first word begins a keyword is that keyword's statement: "r = hold(...)"
// returns the resumed value, as "return = hold(...)" would, and stores nothing in r. Any other
// name stores the value and the code after it runs.
TEST_F(ScriptRun, AResumedValueIsStoredByAnAssignmentUnlessItsNameBeginsAKeyword)
{
    Compile("var got = 0; var q = 0; var r = 0;\r\n"
            "function stored() { q = hold(\"q\"); got = q; probe(\"after q\"); }\r\n"
            "function returned() { r = hold(\"r\"); probe(\"after r\"); }");
    // In stored the resumed 5 goes to q, then to got, but the probe after it never runs, so probes
    // stays at one entry.
    EXPECT_EQ(Call("stored"), kScriptWait);
    EXPECT_EQ(Call("stored", true, 5), kScriptOk);
    EXPECT_EQ(GlobalLong("got"), 5u);
    EXPECT_EQ(probes.size(), 1u);

    ScriptValue result{};
    EXPECT_EQ(Call("returned"), kScriptWait);
    // returned ends with 6 as its result: Finish copies the slot into the result copy with type
    // ULong, while r keeps 0 and "after r" is never probed.
    EXPECT_EQ(Call("returned", true, 6, &result), kScriptOk);
    EXPECT_EQ(result.type, kScriptTypeULong);
    EXPECT_EQ(result.value, 6u);
    EXPECT_EQ(GlobalLong("r"), 0u);
    EXPECT_EQ(probes.size(), 1u);
    ScriptValue_Clear(&result);
}

TEST_F(ScriptRun, AWaitThatEndsItsFunctionDoesNotSuspend)
{
    Compile("var ran = 0;\r\n"
            "function last() { ran = 1; hold(\"tail\"); }\r\n"
            "function assigned() { var got = 0; got = hold(\"tail too\"); }\r\n"
            "function inner() { if (1) { hold(\"in a block\"); } }");
    // The hold is the last statement, so the driver steps past the wait and the run ends with
    // kScriptOk; the assignment to a local in assigned counts as a tail too.
    EXPECT_EQ(Call("last"), kScriptOk);
    EXPECT_EQ(Call("assigned"), kScriptOk);
    ASSERT_EQ(holds.size(), 2u);
    EXPECT_EQ(holds[0].tail, 1u);
    EXPECT_EQ(holds[1].tail, 1u);
    // Inside a block the call is not the body's last instruction: it waits.
    EXPECT_EQ(Call("inner"), kScriptWait);
    EXPECT_EQ(holds[2].tail, 0u);
}

TEST_F(ScriptRun, ANewCallWithoutReuseEndsTheWaitingOne)
{
    Compile("var starts = 0; var got = 0;\r\n"
            "function helper() { return hold(\"h\"); }\r\n"
            "function main() { starts++; got = helper(); }");
    EXPECT_EQ(Call("main"), kScriptWait);
    ScriptActivation* first = waiting;
    const uint64_t firstGeneration = first->generation;
    // A run without reuse starts main over (starts goes to 2) and ends the old chain; the helper
    // record's changed generation shows it was ended, not left waiting.
    EXPECT_EQ(Call("main"), kScriptWait);
    EXPECT_EQ(GlobalLong("starts"), 2u);
    // The helper's old activation was ended with its caller, not left behind.
    EXPECT_NE(first->generation, firstGeneration);
    // Resuming with 4 makes helper return 4, and main stores it in got; afterwards no record is
    // live.
    EXPECT_EQ(Call("main", true, 4), kScriptOk);
    EXPECT_EQ(GlobalLong("got"), 4u);
    EXPECT_EQ(LiveActivations(), 0u);
}

TEST_F(ScriptRun, ArgumentsSetTheParametersAndAULongResultIsWrittenBack)
{
    Compile("function combine(count, scale, label) { probe(label); return count * 3; }");
    const char* label = "label";
    // Sets count to 4, scale to 1.5 and label to the text; combine returns 4 * 3 = 12, and Finish
    // writes that ULong result back into arguments[0].
    uintptr_t arguments[] = {0, 4, FloatToBits(1.5f), reinterpret_cast<uintptr_t>(label)};
    EXPECT_EQ(ScriptModule_Run(vm, module, "combine", false, 0, arguments, 0x40004211u, kScriptNoResume), kScriptOk);
    EXPECT_EQ(arguments[0], 12u);
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].text, "label");

    // The result of any type, through the result copy.
    Compile("function text() { return \"t\" + 1; } function none() { }");
    // A string result arrives as its own copy with type String; after ScriptValue_Clear the same
    // ScriptValue is reused for none, which has no return and leaves the type Unknown, read as
    // "0".
    ScriptValue result{};
    EXPECT_EQ(Call("text", false, kScriptNoResume, &result), kScriptOk);
    EXPECT_EQ(result.type, kScriptTypeString);
    EXPECT_EQ(ScriptValueToText(&result), "t1");
    ScriptValue_Clear(&result);
    EXPECT_EQ(Call("none", false, kScriptNoResume, &result), kScriptOk);
    EXPECT_EQ(result.type, kScriptTypeUnknown);
    EXPECT_EQ(ScriptValueToText(&result), "0");
}

TEST_F(ScriptRun, MissingFunctionsAndWrongCountsFailBeforeAnythingRuns)
{
    Compile("var runs = 0; function two(a, b) { runs++; }");
    // ScriptFail gets no file or line, which is why the message reads "unknown" and line=0.
    EXPECT_EQ(Call("absent"), kScriptFailed);
    EXPECT_EQ(TestLastError(vm), "Script error! the specified function is missing: \"absent\" (\"unknown\" : line=0)");
    uintptr_t arguments[] = {0, 1};
    // The count packed into the code does not match two's two parameters, so the run is refused
    // with kScriptArgumentCount before any activation starts, and runs stays 0.
    EXPECT_EQ(ScriptModule_Run(vm, module, "two", false, 0, arguments, 0x20000110u, kScriptNoResume),
              kScriptArgumentCount);
    EXPECT_EQ(TestLastError(vm), "Script error! invalid parameters count in \"two\" (\"unknown\" : line=0)");
    EXPECT_EQ(GlobalLong("runs"), 0u);
    // A builtin is no function of the module.
    EXPECT_EQ(ScriptModule_HasFunction(vm, module, "probe"), kScriptFailed);
    EXPECT_EQ(ScriptModule_HasFunction(vm, module, "two"), kScriptOk);
}

TEST_F(ScriptRun, NamedRunsDoNotPileUpActivationRecords)
{
    Compile("var total = 0; function add() { if (total < 1000) { total++; } }");
    // Fifty complete runs in turn: ended records must be taken again by later runs, or the vector
    // would grow with every run, far past the bound of 4 checked below.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(Call("add"), kScriptOk);
    EXPECT_EQ(GlobalLong("total"), 50u);
    EXPECT_LE(module->activations.size(), 4u);
}

TEST_F(ScriptRun, BuiltinResultsAreStoredByType)
{
    Compile("var none = 5; var one = 5; var text = \"\"; var real = 0.0;\r\n"
            "function main() { none = probe(\"a\"); one = probe(\"b\"); text = probe(\"c\"); real = probe(\"d\"); }");
    // a answers kScriptBuiltinNoResult, b answers kScriptBuiltinResult with the result untouched,
    // while c and d fill in a string and a float.
    probeAction = [this](ScriptActivation*, ScriptBuiltinResult* result) -> Status {
        const std::string& which = probes.back().text;
        if (which == "a")
            return kScriptBuiltinNoResult;
        if (which == "c") {
            result->type = kScriptTypeString;
            result->text = StrDupA("handed over");
        } else if (which == "d") {
            result->type = kScriptTypeFloat;
            result->value = FloatToBits(2.5f);
        }
        return kScriptBuiltinResult;
    };
    EXPECT_EQ(Call("main"), kScriptOk) << TestLastError(vm);
    // No result stores 0, replacing 5; an untouched result stores 1.
    EXPECT_EQ(GlobalLong("none"), 0u);
    EXPECT_EQ(GlobalLong("one"), 1u);
    const char* text = nullptr;
    EXPECT_EQ(ScriptModule_GetString(vm, module, "text", &text, false), kScriptOk);
    EXPECT_STREQ(text, "handed over");
    float real = 0.0f;
    EXPECT_EQ(ScriptModule_GetFloat(vm, module, "real", &real, false), kScriptOk);
    EXPECT_EQ(real, 2.5f);
}

TEST_F(ScriptRun, ABuiltinFailureEndsTheRunWithItsStatus)
{
    Compile("var after = 0; function main() { probe(\"x\"); after = 1; }");
    // Any negative status from a builtin ends the run and is returned as it is; the assignment
    // after the call never runs.
    probeAction = [](ScriptActivation*, ScriptBuiltinResult*) -> Status { return kScriptFailed; };
    EXPECT_EQ(Call("main"), kScriptFailed);
    EXPECT_EQ(GlobalLong("after"), 0u);
}

// A failed call is over: the host reuses the run of a click callback or a message handler for
// every later call, and each must run the function from its beginning again.
TEST_F(ScriptRun, ACallThatFailedRunsAgainFromItsBeginningWhenReused)
{
    struct Case {
        const char* name;
        const char* source;
        bool waitsFirst; // the failure comes after a resume
    };
    const Case cases[] = {
        {"a builtin fails", "var runs = 0; var n = 1; var after = 0;\r\n"
                            "function f() { runs++; probe(\"x\"); after++; }", false},
        {"a division by zero", "var runs = 0; var n = 0; var after = 0;\r\n"
                               "function f() { runs++; var t = 1 / n; after++; }", false},
        {"a builtin fails after a wait", "var runs = 0; var n = 1; var after = 0;\r\n"
                                         "function f() { runs++; hold(\"h\"); probe(\"x\"); after++; }", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compile(c.source);
        // Caught by reference, so the same probeAction fails in the first half of the case and
        // succeeds in the second.
        bool fail = true;
        probeAction = [&fail](ScriptActivation*, ScriptBuiltinResult*) -> Status {
            return fail ? kScriptFailed : kScriptBuiltinResult;
        };
        if (c.waitsFirst) {
            // With waitsFirst the call first stops at hold, and the failure only comes when the
            // resume runs on into probe.
            ASSERT_EQ(Call("f", true), kScriptWait);
        }
        // On failure ScriptModule_Run ends the call and its scope record, so nothing is left live
        // and the next run with reuse has nothing to continue.
        EXPECT_LT(Call("f", true, c.waitsFirst ? 1u : kScriptNoResume), 0);
        EXPECT_EQ(LiveActivations(), 0u);
        EXPECT_EQ(GlobalLong("after"), 0u);

        fail = false;
        // n becomes 1 so the division case can succeed; the other two cases already have n at 1.
        ASSERT_EQ(ScriptModule_SetLong(vm, module, "n", 1, false), kScriptOk);
        if (c.waitsFirst) {
            ASSERT_EQ(Call("f", true), kScriptWait) << TestLastError(vm);
        }
        EXPECT_EQ(Call("f", true, c.waitsFirst ? 1u : kScriptNoResume), kScriptOk) << TestLastError(vm);
        // runs is 2, not more, because Compile reran the top-level code for this case, and the
        // second run started f from its beginning.
        EXPECT_EQ(GlobalLong("runs"), 2u);
        EXPECT_EQ(GlobalLong("after"), 1u);
        probes.clear();
        holds.clear();
    }
}

// A builtin that restarts its own object stops every activation of the module: the run must
// say so (instead of claiming that the call finished), and nothing of it may be touched after.
TEST_F(ScriptRun, ARestartInsideABuiltinIsPassedUpToTheHost)
{
    // Stopping every function from inside the builtin makes the run return kScriptCallerStopped;
    // the string result is dropped, after stays 0 and no record remains.
    Compile("var after = 0; function main() { probe(\"restart\"); after = 1; }");
    probeAction = [this](ScriptActivation*, ScriptBuiltinResult* result) -> Status {
        ScriptModule_StopFunction(vm, module, "");
        result->type = kScriptTypeString;
        result->text = StrDupA("dropped");
        return kScriptBuiltinResult;
    };
    EXPECT_EQ(Call("main"), kScriptCallerStopped);
    EXPECT_EQ(GlobalLong("after"), 0u);
    EXPECT_TRUE(module->activations.empty());

    // Clearing the module (a reload) from inside the builtin is the same.
    Compile("function main() { probe(\"clear\"); probe(\"never\"); }");
    probes.clear();
    // Clearing the module from inside the builtin wins over its kScriptWait: the run reports the
    // stop, and "never" is not probed.
    probeAction = [this](ScriptActivation*, ScriptBuiltinResult*) -> Status {
        ScriptModule_Clear(vm, module, false);
        return kScriptWait;
    };
    EXPECT_EQ(Call("main"), kScriptCallerStopped);
    EXPECT_EQ(probes.size(), 1u);
}

// A builtin that starts its own calling function afresh gets the same record back at the same
// index, running again: the result must not land in the new call.
TEST_F(ScriptRun, AResultIsNeverStoredIntoAnActivationStartedAgain)
{
    // The first probe starts main again with no reuse while the outer call is still inside the
    // builtin; the nested run increments runs again and reaches the same probe.
    Compile("var runs = 0; var got = 0;\r\nfunction main() { runs++; got = probe(\"call\"); probe(\"after\"); }");
    probeAction = [this](ScriptActivation*, ScriptBuiltinResult* result) -> Status {
        if (probes.size() == 1) {
            // The nested run reaches the same call and waits there.
            EXPECT_EQ(Call("main"), kScriptWait);
            result->type = kScriptTypeULong;
            result->value = 99;
            return kScriptBuiltinResult;
        }
        // The nested run's probe("call") waits, which leaves the new call suspended at the same
        // point the outer call was in.
        return probes.back().text == "call" ? kScriptWait : kScriptBuiltinResult;
    };
    // The outer run sees its caller restarted, so it reports kScriptCallerStopped and the 99 is
    // never stored: got stays 0.
    EXPECT_EQ(Call("main"), kScriptCallerStopped);
    EXPECT_EQ(GlobalLong("runs"), 2u);
    EXPECT_EQ(GlobalLong("got"), 0u);
    EXPECT_EQ(probes.size(), 2u);
    // The new call is still waiting for its own result.
    EXPECT_EQ(Call("main", true, 5), kScriptOk);
    EXPECT_EQ(GlobalLong("got"), 5u);
}

TEST_F(ScriptRun, ABuiltinThatEndsItsCallerHasItsResultDropped)
{
    Compile("var got = 0;\r\nfunction main() { got = probe(\"stop\"); got = 3; }");
    probeAction = [this](ScriptActivation*, ScriptBuiltinResult* result) -> Status {
        // The builtin stops its own caller, so neither its string result nor the later "got = 3"
        // takes effect.
        EXPECT_EQ(ScriptModule_StopFunction(vm, module, "main"), kScriptOk);
        result->type = kScriptTypeString;
        result->text = StrDupA("dropped");
        return kScriptBuiltinResult;
    };
    EXPECT_EQ(Call("main"), kScriptCallerStopped);
    EXPECT_EQ(GlobalLong("got"), 0u);
    EXPECT_EQ(LiveActivations(), 0u);
}

TEST_F(ScriptRun, ContinuingACallWhileItsBuiltinRunsIsRefused)
{
    Compile("function main() { probe(\"outer\"); }");
    probeAction = [this](ScriptActivation*, ScriptBuiltinResult*) -> Status {
        // The outer call is still inside probe, so its record is busy and a run with reuse is
        // refused; the outer run then finishes normally.
        EXPECT_EQ(Call("main", true), kScriptFailed);
        EXPECT_EQ(TestLastError(vm),
                  "Script error! the specified function is already running: \"main\" (\"unknown\" : line=0)");
        return kScriptBuiltinResult;
    };
    EXPECT_EQ(Call("main"), kScriptOk);
    EXPECT_EQ(probes.size(), 1u);
}

TEST_F(ScriptRun, StoppingAFunctionEndsEverythingItCalled)
{
    Compile("var marker = 0;\r\n"
            "function inner() { hold(\"inner\"); marker = 2; }\r\n"
            "function outer() { if (1) { inner(); } marker = 1; }");
    // outer waits inside inner, which was called from the if block.
    EXPECT_EQ(Call("outer"), kScriptWait);
    ScriptActivation* innerCall = waiting;
    ASSERT_NE(innerCall, nullptr);
    // Stopping outer ends the whole chain below it, down to the record inner was waiting in.
    EXPECT_EQ(ScriptModule_StopFunction(vm, module, "outer"), kScriptOk);
    EXPECT_EQ(innerCall->stack, nullptr);
    EXPECT_EQ(LiveActivations(), 0u);
    // Nothing is left to continue: a run with reuse starts afresh.
    EXPECT_EQ(Call("inner", true, 8), kScriptWait);
    EXPECT_EQ(holds.size(), 2u);
    EXPECT_EQ(GlobalLong("marker"), 0u);
    // Stopping a function that does not exist fails.
    EXPECT_EQ(ScriptModule_StopFunction(vm, module, "absent"), kScriptFailed);
}

// A record whose caller was ended under it has no chain left: a run with reuse must not
// continue it as if it were its own call.
TEST_F(ScriptRun, AnActivationWithoutParentIsNeverContinued)
{
    Compile("var marker = 0;\r\n"
            "function inner() { marker = hold(\"inner\"); marker = marker + 1; }\r\n"
            "function outer() { inner(); }");
    EXPECT_EQ(Call("outer"), kScriptWait);
    ScriptActivation* orphan = waiting;
    // The caller of the waiting record belongs to outer; ending it leaves the waiting record with
    // its stack but no parent.
    ScriptActivation* caller = ScriptCallerActivation(orphan);
    ASSERT_NE(caller, nullptr);
    ScriptEndActivation(vm, module, caller); // cuts the chain above the waiting call
    ASSERT_EQ(orphan->parent, nullptr);
    ASSERT_NE(orphan->stack, nullptr);

    // Continuing the orphan would have set marker to 8 + 1 = 9; instead inner starts again, holds
    // once more and waits, with marker still 0.
    EXPECT_EQ(Call("inner", true, 8), kScriptWait);
    EXPECT_EQ(holds.size(), 2u); // started from its beginning
    EXPECT_EQ(GlobalLong("marker"), 0u);
}

TEST_F(ScriptRun, SetReturnLongNeedsALiveActivationWaitingInABuiltin)
{
    Compile("var got = 0;\r\nfunction main() { got = hold(\"h\"); probe(\"after\"); }\r\nfunction plain() { got = 1; }");
    EXPECT_EQ(Call("main"), kScriptWait);
    ScriptActivation* caller = waiting;
    // Setting the result directly and then reusing the call with no resume value gives got 6, the
    // same as a resume value would.
    EXPECT_EQ(ScriptModule_SetReturnLong(vm, module, caller, 6), kScriptOk);
    EXPECT_EQ(Call("main", true), kScriptOk);
    EXPECT_EQ(GlobalLong("got"), 6u);
    // Ended: refused, and nothing is written.
    EXPECT_EQ(ScriptModule_SetReturnLong(vm, module, caller, 7), kScriptFailed);
    EXPECT_EQ(ScriptModule_SetReturnLong(vm, module, nullptr, 7), kScriptFailed);

    // An activation whose last instruction was no builtin call is left alone.
    ScriptActivation* fresh =
        ScriptStartActivation(vm, module, module->root.functions.back().get(),
                              &module->root.functions.back()->body, nullptr, nullptr, false);
    ASSERT_NE(fresh, nullptr);
    const uint32_t count = fresh->stack->Count();
    EXPECT_EQ(ScriptModule_SetReturnLong(vm, module, fresh, 7), kScriptOk);
    EXPECT_EQ(fresh->stack->Count(), count);
}

TEST_F(ScriptRun, CallsReachExportedFunctionsAndVariablesOfLinkedModules)
{
    ScriptModule* library = module;
    const std::string librarySource = "export var shared = 10; var own = 1;\r\n"
                                      "export function addShared(value) { shared = shared + value; return shared; }";
    // The fixture's first module becomes the library; its top-level code sets shared to 10.
    ASSERT_GE(ScriptModule_CompileMemory(vm, library, librarySource.data(), librarySource.size()), 0);
    ASSERT_EQ(TestRunTopLevel(vm, library), kScriptOk);

    // From here on the fixture's module field points to a new module made with the library as its
    // second argument, so Call and GlobalLong act on it; it needs the builtins registered again.
    module = ScriptModule_Create(vm, library);
    Register(module);
    Compile("var got = 0;\r\nfunction main() { got = addShared(5); shared = shared + 1; }");
    EXPECT_EQ(ScriptModule_Link(vm, module), kScriptOk);
    // addShared(5) gives 10 + 5 = 15 to got, and main then raises the shared global to 16.
    EXPECT_EQ(Call("main"), kScriptOk) << TestLastError(vm);
    EXPECT_EQ(GlobalLong("got"), 15u);
    uint32_t shared = 0;
    EXPECT_EQ(ScriptModule_GetLong(vm, module, "shared", &shared, true), kScriptOk);
    EXPECT_EQ(shared, 16u);
    // The last argument decides whether the lookup reaches into the linked module: shared is found
    // only with true, and own, which is not exported, is not found either way.
    EXPECT_EQ(ScriptModule_GetLong(vm, module, "shared", &shared, false), kScriptVariableMissing);
    EXPECT_EQ(ScriptModule_GetLong(vm, module, "own", &shared, true), kScriptVariableMissing);

    ScriptModule* broken = ScriptModule_Create(vm, library);
    const std::string brokenSource = "function main() { nowhere(); }";
    ASSERT_GE(ScriptModule_CompileMemory(vm, broken, brokenSource.data(), brokenSource.size()), 0);
    // Linking fails on the call to a function that no module defines, and the message names it
    // with line=1 from the source.
    EXPECT_EQ(ScriptModule_Link(vm, broken), kScriptFailed);
    EXPECT_EQ(vm->status, kScriptFunctionMissing);
    EXPECT_EQ(TestLastError(vm), "Script error! the specified function is missing: \"nowhere\" (\"unknown\" : line=1)");
}

} // namespace
