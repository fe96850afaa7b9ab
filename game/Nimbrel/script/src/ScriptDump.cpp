/*
 * Renders a compiled module as readable text: a header with the module's id and file names, then
 * the root function and, recursively, every nested function it holds. Each function line shows its
 * attributes, and a function with a body goes on to list its declarations, its body block, its
 * other blocks and its child functions, each nested level indented two more spaces. Each
 * instruction takes one line with its index, opcode name, two operands and file:line position,
 * plus a note on what its operand names for some opcodes. ScriptDumpModule starts the walk;
 * ScriptOpcodeName is also used on its own.
 */
#include "NimbrelScript/ScriptDump.h"

#include "NimbrelScript/ScriptValue.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

const char* KindName(uint32_t kind)
{
    static const char* const kNames[] = {"plain", "if", "else if", "else", "for", "while"};
    // Kinds 0 to 5 index the table; any larger kind prints as "?" instead of reading past it.
    return kind < 6 ? kNames[kind] : "?";
}

std::string Attributes(uint8_t attributes)
{
    static const char* const kBits[] = {"own", "exported", "linked", "forward", "by-name", "argument", "synchronized"};
    std::string text;
    // Only the low seven bits have names; for example attributes 0x03 gives "own,exported", and a
    // value with none of them set gives "none".
    for (int bit = 0; bit < 7; ++bit) {
        if (attributes & (1u << bit)) {
            if (!text.empty())
                text += ',';
            text += kBits[bit];
        }
    }
    return text.empty() ? "none" : text;
}

// On mingw-w64 the archetype `printf` checks the Microsoft runtime's formats, which know no %zu;
// the call itself goes to mingw's own printf (__USE_MINGW_ANSI_STDIO), whose archetype mingw names.
#ifdef __MINGW_PRINTF_FORMAT
#define SCRIPT_DUMP_PRINTF __MINGW_PRINTF_FORMAT
#else
#define SCRIPT_DUMP_PRINTF printf
#endif

// The format attribute lets the compiler check each call's arguments against its format string,
// using the archetype chosen above.
std::string Format(const char* format, ...) __attribute__((format(SCRIPT_DUMP_PRINTF, 1, 2)));

std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer output to 511 characters and still ends it with a terminator, so the
    // returned string is at most that long.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

std::string Number(uint32_t value)
{
    // Operands equal to kScriptNone print as -1 rather than as a large unsigned number.
    return value == kScriptNone ? "-1" : std::to_string(value);
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string DeclarationText(const ScriptDeclaration& declaration)
{
    // Constants show their type and value, with a FLOAT's stored bits turned back into a float and
    // a null text shown as empty quotes; any other declaration shows its name, or "(temporary)"
    // when it has none.
    switch (declaration.constType) {
    case kScriptTypeULong:
        return Format("ULONG %u", declaration.constValue);
    case kScriptTypeFloat:
        return Format("FLOAT %g", static_cast<double>(FloatFromBits(declaration.constValue)));
    case kScriptTypeString:
        return "STRING " + Quoted(declaration.constText ? declaration.constText : "");
    default:
        return declaration.name.empty() ? "(temporary)" : Quoted(declaration.name);
    }
}

// What an instruction's operands name, where that helps a reader.
std::string Note(const ScriptFunction& function, const ScriptModule& module, const ScriptInstruction& instruction)
{
    // Operand a indexes a different table per opcode: the function's declarations, the root's
    // functions for builtins, or the function's nested functions; an index past the table's end
    // gives "?".
    switch (instruction.opcode) {
    case kScriptOpDeclare:
        if (instruction.a < function.declarations.size())
            return DeclarationText(*function.declarations[instruction.a]);
        return "?";
    case kScriptOpCallBuiltin:
        if (instruction.a < module.root.functions.size())
            return "builtin " + Quoted(module.root.functions[instruction.a]->name);
        return "?";
    case kScriptOpCallFunction:
        if (instruction.a < function.functions.size())
            return "function " + Quoted(function.functions[instruction.a]->name);
        return "?";
    case kScriptOpEnterBlock:
        return "block " + Number(instruction.b);
    default:
        return std::string();
    }
}

void DumpBlock(std::string& out, const std::string& indent, const ScriptFunction& function, const ScriptModule& module,
               const ScriptBlock& block, const char* title)
{
    out += indent + title;
    out += Format(" (%s, base %u", KindName(block.kind), block.base);
    if (block.parent)
        out += ", parent " + (block.parent == &function.body ? std::string("body") : Number(block.parent->index));
    if (block.stepBlock != kScriptNone)
        out += Format(", step block %u, removes %u", block.stepBlock, block.removeOnClose);
    out += "):\n";
    for (size_t i = 0; i < block.instructions.size(); ++i) {
        const ScriptInstruction& instruction = block.instructions[i];
        std::string note = Note(function, module, instruction);
        // Fixed widths keep the columns aligned: index padded to four, opcode name left-aligned in
        // fourteen, operands padded to four.
        out += indent + Format("  %4zu  %-14s %4s %4s   at %u:%u", i, ScriptOpcodeName(instruction.opcode),
                               Number(instruction.a).c_str(), Number(instruction.b).c_str(), instruction.fileIndex,
                               instruction.line);
        if (!note.empty())
            out += "   ; " + note;
        out += "\n";
    }
}

void DumpFunction(std::string& out, const std::string& indent, const ScriptFunction& function,
                  const ScriptModule& module)
{
    // Only the root has no parent, so it prints without an id or name.
    if (!function.parent) {
        out += indent + "root";
    } else {
        out += indent + Format("function %u ", function.id) + Quoted(function.name);
    }
    out += " [" + Attributes(function.attributes) + "]";
    // Builtins and references carry no body here, so they take a single line and nothing below
    // them.
    if (function.builtinIndex != kScriptNone) {
        out += Format(" builtin %u\n", function.builtinIndex);
        return;
    }
    if (function.parent && !(function.attributes & kScriptAttrOwn)) {
        out += " (reference)\n";
        return;
    }
    out += Format(" parameters %u, defined at %u:%u%s\n", function.paramCount, function.fileIndex, function.line,
                  function.hasReturn ? ", returns" : "");
    const std::string inner = indent + "  ";
    if (!function.declarations.empty()) {
        out += inner + "declarations:\n";
        for (const auto& declaration : function.declarations) {
            out += inner + Format("  %4u  ", declaration->index) + DeclarationText(*declaration) + " [" +
                   Attributes(declaration->attributes) + "]\n";
        }
    }
    DumpBlock(out, inner, function, module, function.body, "body");
    // The body comes first, then the numbered blocks in stored order, then nested functions one
    // level deeper.
    for (const auto& block : function.blocks) {
        std::string title = Format("block %u", block->index);
        DumpBlock(out, inner, function, module, *block, title.c_str());
    }
    for (const auto& child : function.functions)
        DumpFunction(out, inner, *child, module);
}

} // namespace

const char* ScriptOpcodeName(uint32_t opcode)
{
    static const char* const kNames[kScriptOpcodeCount] = {
        "REFERENCE", "BIND_PARAM", "DECLARE",     "REMOVE",       "ASSIGN",        "SET_LONG",   "NOT",
        "MUL",       "DIV",        "ADD",         "SUB",          "EQUAL",         "NOT_EQUAL",  "LESS",
        "LESS_EQUAL", "GREATER",   "GREATER_EQUAL", "AND",        "OR",            "JUMP_IF_ZERO", "LEAVE_IF_ZERO",
        "CALL_BUILTIN", "CALL_FUNCTION", "ENTER_BLOCK", "RETURN", "BREAK",         "CONTINUE",
    };
    return opcode < kScriptOpcodeCount ? kNames[opcode] : "?";
}

// The VM argument is not used; everything printed comes from the module.
std::string ScriptDumpModule(ScriptVM*, ScriptModule* module)
{
    std::string out;
    out += Format("module %u, %zu file(s); positions are file:line\n", module->id, module->fileNames.size());
    for (size_t i = 0; i < module->fileNames.size(); ++i)
        out += Format("  file %zu: ", i) + Quoted(module->fileNames[i]) + "\n";
    DumpFunction(out, "", module->root, *module);
    return out;
}
