// vornel construct: the construction file "NAME_construct.raw" built from a line-based
// description, with the labels, item-group and popup-group tables in "groups/" beside it, and
// printed back in that form through the game's own readers. The objects are listed in index
// order, each with a label that the chapter and interface lines name.
#include "Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NimbrelWorld/ChaptersManager.h"
#include "NimbrelWorld/ConstructionFile.h"
#include "NimbrelWorld/GroupTableFile.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "Vornel3D_ToolBox/CManagedWorld.h"
#include "VornelOutputFile/OutputFile.h"
#include "VornelUtils/UtilsMemory.h"
#include "VornelUtils/UtilsStream_File.h"
#include "VornelUtils/UtilsStream_Static.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

// A label, item group or popup group as its line gives it.
struct GroupSource {
    // The record's name in its table; every line kind checks it with IsTableText before storing
    // it.
    std::string name;
    // Only label lines set the two words and two bytes; group and popup records keep them at zero.
    uint32_t word1 = 0, word2 = 0;
    uint8_t byte1 = 0, byte2 = 0;
    // Only popup lines set the value; it stays zero for labels and groups.
    uint32_t value = 0;
    // References of the form "@level@element", each checked by IsReference; popup lines leave this
    // empty.
    std::vector<std::string> members;
};

// Everything ReadSource gathers from a description. Build points a ConstructionView into these
// vectors, so the source must outlive WriteConstruction.
struct ConstructionSource {
    std::string identity;
    // One list per group table kind, indexed by kGroupTableLabels, kGroupTableItems or
    // kGroupTablePopups, each in the order its lines came.
    std::vector<GroupSource> tables[kGroupTableKindCount];
    ConstructionStamps stamps = {};
    uint8_t chaptersFlag = 0;
    // Object labels in index order, parallel to `objects`.
    std::vector<std::string> labels;
    std::vector<ConstructionRecord> objects;
    // Flattened pairs: six words are three chapters, which is why Build halves the size for
    // chapterCount.
    std::vector<uint32_t> chapters;  // pairs {identifier, first level}
    // Not initialised here: ReadSource sets every role to kNoObjectIndex before reading any line.
    uint32_t interfaces[kInterfaceRoleCount];
};

// The kind's code without its padding blanks ("EXPLORE"), or its type number.
std::string KindWord(uint32_t typeCode)
{
    if (const ObjectsTypeInfo* kind = FindObjectKind(typeCode)) {
        std::string code = UtilsString_ToUtf8(kind->code);
        // An all-blank code gives npos, and npos + 1 wraps to 0, so the whole string is erased and
        // the result is empty.
        code.erase(code.find_last_not_of(' ') + 1);
        return code;
    }
    // An unknown kind prints as a decimal number, which ParseKind reads back through ParseWord.
    return std::to_string(typeCode);
}

// Base 0 accepts "0x10" as 16, "010" as 8 and "10" as 10. A sign is refused outright because
// strtoull would turn "-1" into a huge value.
bool ParseWord(const std::string& text, uint32_t* pWord)
{
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // Rejects trailing text ("12a"), ERANGE overflow, and anything above 32 bits where unsigned
    // long long is wider.
    if (errno != 0 || *end != 0 || value > 0xFFFFFFFFull)
        return false;
    *pWord = uint32_t(value);
    return true;
}

// The same number forms as ParseWord, limited to 0..255: "0xFF" passes and "256" fails.
bool ParseByte(const std::string& text, uint8_t* pByte)
{
    uint32_t word = 0;
    if (!ParseWord(text, &word) || word > 0xFF)
        return false;
    *pByte = uint8_t(word);
    return true;
}

// A name or reference the tables can store (1 to 4095 bytes); references are "@level@element".
bool IsTableText(const std::string& text)
{
    // kGroupTextLimit is exclusive, leaving room for the terminating zero.
    return !text.empty() && text.size() < kGroupTextLimit;
}

bool IsReference(const std::string& text)
{
    // The text must start with '@' and have a second '@' after it: "@a" fails, while "@@" passes.
    return IsTableText(text) && text[0] == '@' && text.find('@', 1) != std::string::npos;
}

// "label NAME W1 W2 B1 B2 @level@element ...", "group NAME @level@element ..." or
// "popup NAME VALUE" into its table; the usage of the line when it does not parse.
const char* ParseGroupLine(const std::string& keyword, const std::vector<std::string>& args,
                           ConstructionSource& source)
{
    // `args` excludes the keyword. The result is a usage text on error and nullptr on success;
    // nothing is pushed unless the whole line parses.
    GroupSource group;
    // Index of the first member argument: after the name for a group, and after the name plus four
    // numbers for a label.
    size_t first = 1;
    if (keyword == "label") {
        if (args.size() < 5 || !ParseWord(args[1], &group.word1) || !ParseWord(args[2], &group.word2) ||
            !ParseByte(args[3], &group.byte1) || !ParseByte(args[4], &group.byte2))
            return "label NAME WORD1 WORD2 BYTE1 BYTE2 @level@element ...";
        first = 5;
    } else if (keyword == "popup") {
        // A popup takes exactly a name and a value, has no members, and is stored here directly.
        if (args.size() != 2 || !ParseWord(args[1], &group.value) || !IsTableText(args[0]))
            return "popup NAME VALUE";
        group.name = args[0];
        source.tables[kGroupTablePopups].push_back(group);
        return nullptr;
    } else if (args.empty()) {
        return "group NAME @level@element ...";
    }
    // The name check for both label and group lines; the usage shown depends on which keyword it
    // was.
    if (!IsTableText(args[0]))
        return keyword == "label" ? "label NAME WORD1 WORD2 BYTE1 BYTE2 @level@element ..."
                                  : "group NAME @level@element ...";
    group.name = args[0];
    // A single bad member rejects the whole line, so the group is never half-stored.
    for (size_t i = first; i < args.size(); ++i) {
        if (!IsReference(args[i]))
            return "a member is \"@level@element\"";
        group.members.push_back(args[i]);
    }
    // Only label or group can reach this point.
    source.tables[keyword == "label" ? kGroupTableLabels : kGroupTableItems].push_back(group);
    return nullptr;
}

// The text is first compared with each kind's trimmed code, so "EXPLORE" matches by name.
// Otherwise it must be a plain number, which may not be in the table.
bool ParseKind(const std::string& text, uint32_t* pTypeCode)
{
    const ObjectsTypeInfo* rows = ObjectKindTable();
    for (int i = 0; i < kObjectKindCount; ++i)
        if (KindWord(rows[i].typeCode) == text) {
            *pTypeCode = rows[i].typeCode;
            return true;
        }
    return ParseWord(text, pTypeCode);
}

bool ReadSource(const char* path, ConstructionSource& source, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot read ") + path;
        return false;
    }
    for (uint32_t& index : source.interfaces)
        index = kNoObjectIndex;
    // Maps each label to its object index. Chapter and interface lines can only name objects
    // declared on earlier lines.
    std::map<std::string, uint32_t> labels;
    std::string line;
    bool identitySeen = false;
    // `number` counts every line, blank and comment lines included, so error positions match the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string keyword;
        // Skips blank lines and lines whose first word starts with '#'.
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        std::vector<std::string> args;
        for (std::string word; words >> word;)
            args.push_back(word);
        // Formats "PATH:LINE: why" into `error` and returns false for the caller to pass on.
        auto fail = [&](const std::string& why) {
            error = std::string(path) + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        auto label = [&](const std::string& name, uint32_t* pIndex) {
            const auto found = labels.find(name);
            if (found == labels.end())
                return false;
            *pIndex = found->second;
            return true;
        };
        if (keyword == "identity") {
            // The rest of the line, as it stands.
            const size_t start = line.find_first_not_of(" \t", line.find("identity") + 8);
            source.identity = start == std::string::npos ? "" : line.substr(start);
            source.identity.erase(source.identity.find_last_not_of(" \t\r") + 1);
            // The extra byte is the terminating zero, which must also fit
            // kConstructionIdentitySize. A later identity line replaces an earlier one.
            if (source.identity.empty() || source.identity.size() + 1 > kConstructionIdentitySize)
                return fail("the identity takes 1 to 259 bytes");
            identitySeen = true;
        } else if (keyword == "stamps") {
            if (args.size() != 3 || !ParseWord(args[0], &source.stamps.stampA) ||
                !ParseWord(args[1], &source.stamps.stampB) || !ParseWord(args[2], &source.stamps.reserved))
                return fail("stamps A B RESERVED");
        } else if (keyword == "chapters-flag") {
            if (args.size() != 1 || (args[0] != "0" && args[0] != "1"))
                return fail("chapters-flag 0|1");
            source.chaptersFlag = uint8_t(args[0] == "1");
        } else if (keyword == "object") {
            // Starts from the current object count, which becomes the object's index. The label
            // stored below maps to record.wordA.
            ConstructionRecord record = {0, uint32_t(source.objects.size()), 0};
            if (args.size() < 2 || args.size() > 3 || !ParseKind(args[1], &record.typeCode) ||
                (args.size() == 3 && !ParseWord(args[2], &record.wordB)))
                return fail("object LABEL KIND [WORD_B]");
            // A duplicate label fails before the object is added, so `labels` and `objects` stay
            // parallel.
            if (!labels.emplace(args[0], record.wordA).second)
                return fail("the label " + args[0] + " is taken");
            source.labels.push_back(args[0]);
            source.objects.push_back(record);
        } else if (keyword == "chapter") {
            uint32_t identifier = 0, first = 0;
            if (args.size() != 2 || !ParseWord(args[0], &identifier))
                return fail("chapter ID LABEL");
            if (!label(args[1], &first))
                return fail("no object is labelled " + args[1]);
            source.chapters.push_back(identifier);
            source.chapters.push_back(first);
        } else if (keyword == "interface") {
            uint32_t role = 0;
            // Searches for the role whose name equals the first argument; with no arguments, role
            // ends at kInterfaceRoleCount and the line fails. A later line for the same role
            // overwrites the earlier one.
            while (role < kInterfaceRoleCount && (args.empty() || args[0] != InterfaceRoleName(role)))
                ++role;
            if (args.size() != 2 || role == kInterfaceRoleCount)
                return fail("interface menu|labels|popups|toolbox|tutorial|hint|effects LABEL");
            if (!label(args[1], &source.interfaces[role]))
                return fail("no object is labelled " + args[1]);
        } else if (keyword == "label" || keyword == "group" || keyword == "popup") {
            if (const char* usage = ParseGroupLine(keyword, args, source))
                return fail(usage);
        } else {
            return fail("unknown line " + keyword);
        }
    }
    // The identity line is the only one required; every other kind of line may be absent.
    if (!identitySeen) {
        error = std::string(path) + ": no identity line";
        return false;
    }
    return true;
}

// "groups/" beside the construction file.
std::string GroupsFolder(const std::string& constructionPath)
{
    // Keeps the construction path's folder, slash included: "out/a_construct.raw" gives
    // "out/groups/", and a bare name gives "groups/".
    const size_t slash = constructionPath.find_last_of('/');
    return (slash == std::string::npos ? std::string() : constructionPath.substr(0, slash + 1)) + "groups/";
}

std::string GroupTablePath(const std::string& constructionPath, GroupTableKind kind)
{
    // The name after "groups/".
    return GroupsFolder(constructionPath) + (UtilsString_ToUtf8(GroupTableFileName(kind)).c_str() + 7);
}

// The table written to the output's temporary file; false with the reason in `status`, or in
// the system's error number when the write failed.
bool WriteGroupTable(COutputFile& output, const std::string& identity, GroupTableKind kind,
                     const std::vector<GroupSource>& groups, Status& status)
{
    // The records and member arrays borrow the groups' strings, so they are valid only while
    // `groups` and `members` live, through GroupTable_Write below.
    std::vector<GroupTableRecord> records(groups.size());
    std::vector<std::vector<char*>> members(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        const GroupSource& g = groups[i];
        for (const std::string& m : g.members)
            members[i].push_back(const_cast<char*>(m.c_str()));
        records[i] = GroupTableRecord{const_cast<char*>(g.name.c_str()), g.word1, g.word2, g.byte1, g.byte2, g.value,
                                      uint32_t(members[i].size()), members[i].data()};
    }
    const GroupTable table = {records.data(), uint32_t(records.size()), nullptr};
    // The table is built whole in a growable memory stream, then written to the temporary file in
    // one call.
    UtilsStream_Static stream(kStreamReadWriteGrowable, nullptr, 0);
    stream.Open();
    status = GroupTable_Write(&stream, identity.c_str(), kind, table);
    // Write runs only when encoding succeeded. It truncates the temporary file and writes from
    // offset 0, so a rewrite leaves no old tail. The stream is closed either way.
    const bool ok = Succeeded(status) && output.Write(stream.GetBlock(), stream.GetSize());
    stream.Close();
    return ok;
}

int Build(const char* descPath, const char* outPath)
{
    ConstructionSource source;
    std::string error;
    if (!ReadSource(descPath, source, error)) {
        std::fprintf(stderr, "vornel construct: %s\n", error.c_str());
        return 1;
    }
    ConstructionView view = {};
    view.identity = source.identity.c_str();
    view.stamps = source.stamps;
    view.pChapters = source.chapters.data();
    // Six chapter words make a count of three.
    view.chapterCount = uint32_t(source.chapters.size() / 2);
    view.chaptersFlag = source.chaptersFlag;
    std::memcpy(view.interfaces, source.interfaces, sizeof view.interfaces);
    view.pObjects = source.objects.data();
    view.objectCount = uint32_t(source.objects.size());
    // Made before the outputs, so that a failed first run removes it after their temporary files.
    COutputFolder groups;
    // Makes a temporary file beside outPath, clearing any left by killed runs. outPath itself is
    // untouched until CommitTogether.
    COutputFile construction(outPath);
    UtilsStream_Static stream(kStreamReadWriteGrowable, nullptr, 0);
    stream.Open();
    Status status = WriteConstruction(&stream, view);
    const bool ok = Succeeded(status) && construction.Write(stream.GetBlock(), stream.GetSize());
    stream.Close();
    if (!ok) {
        // WriteFailure prefers the private folder's reason, then errno, then the status words.
        std::fprintf(stderr, "vornel construct: cannot write %s: %s\n", outPath, WriteFailure(status).c_str());
        return 1;
    }
    // The result is not checked: if the folder cannot be made, each table's temporary file fails
    // to open, and its Write reports that reason.
    groups.Make(GroupsFolder(outPath));
    // Their temporary files are made in the folder.
    std::vector<std::unique_ptr<COutputFile>> tables;
    // Built only after the folder exists, because each constructor creates its temporary file
    // inside it.
    for (uint32_t kind = 0; kind < kGroupTableKindCount; ++kind)
        tables.push_back(std::make_unique<COutputFile>(GroupTablePath(outPath, GroupTableKind(kind))));
    // Stops at the first table that fails. On return, the destructors remove every temporary file
    // made so far.
    for (uint32_t kind = 0; kind < kGroupTableKindCount; ++kind)
        if (!WriteGroupTable(*tables[kind], source.identity, GroupTableKind(kind), source.tables[kind], status)) {
            std::fprintf(stderr, "vornel construct: cannot write %s: %s\n", tables[kind]->Path().c_str(),
                         WriteFailure(status).c_str());
            return 1;
        }
    // The construction and its tables are one output: all of them are put in place, or none, the
    // construction last.
    std::vector<COutputFile*> outputs;
    for (const std::unique_ptr<COutputFile>& table : tables)
        outputs.push_back(table.get());
    // Last in the list: CommitTogether syncs the other folders before placing it and keeps no old
    // copy of it, as nothing after it can fail.
    outputs.push_back(&construction);
    std::string failure;
    if (!CommitTogether(outputs, failure)) {
        std::fprintf(stderr, "vornel construct: %s\n", failure.c_str());
        return 1;
    }
    groups.Keep();
    return 0;
}

// The whole file through the game's readers, printed as its description; an empty text and
// the reason when it cannot be read.
std::string Print(UtilsStream* stream, std::string& reason)
{
    uint16_t header = 0;
    char identity[kConstructionIdentitySize];
    // The header is read raw, in the host's byte order.
    if (!stream->Read(&header, sizeof header, 1) || header != kConstructionHeaderVersion) {
        reason = "not a construction file (header version 0x01F1)";
        return "";
    }
    if (!ReadConstructionIdentity(stream, identity)) {
        reason = "damaged identity text";
        return "";
    }
    ConstructionStamps stamps = {};
    // Each later read runs only while the status is still a success, so the first failure is the
    // one reported.
    Status status = ReadConstructionStamps(stream, &stamps);
    WorldData world = {};
    CChaptersManager chapters(&world);
    if (Succeeded(status))
        status = chapters.Load(stream);
    uint32_t count = 0;
    uint32_t interfaces[kInterfaceRoleCount];
    ConstructionRecord* records = nullptr;
    if (Succeeded(status))
        status = ReadConstructionObjects(stream, &count, interfaces, &records);
    // Chapters whose first levels do not fit the object count are reported as a mismatch.
    if (Succeeded(status) && Failed(chapters.CheckFirstLevels(count)))
        status = kStatusMismatch;
    if (Failed(status)) {
        // Records are freed on every failure path; `records` is still null when the objects were
        // never read.
        UTILS_FREE(records);
        reason = status == kStatusMismatch ? "invalid construction (" + StatusWords(status) + ")" : StatusWords(status);
        return "";
    }
    std::string text = "identity " + std::string(identity) + "\n";
    text += "stamps " + std::to_string(stamps.stampA) + " " + std::to_string(stamps.stampB) + " " +
            std::to_string(stamps.reserved) + "\n";
    text += "chapters-flag " + std::to_string(chapters.GetChaptersFlag()) + "\n";
    // Labels are made up as "object_N", so the dump builds back with the same indices. wordB is
    // always printed, even when zero.
    for (uint32_t i = 0; i < count; ++i)
        text += "object object_" + std::to_string(i) + " " + KindWord(records[i].typeCode) + " " +
                std::to_string(records[i].wordB) + "\n";
    for (uint32_t i = 0; i < chapters.GetChapterCount(); ++i) {
        const ChapterEntry* chapter = chapters.GetChapter(int32_t(i));
        text += "chapter " + std::to_string(chapter->identifier) + " object_" + std::to_string(chapter->firstLevel) +
                "\n";
    }
    // Roles left as kNoObjectIndex are omitted, and Build then sets them to kNoObjectIndex again.
    for (uint32_t role = 0; role < kInterfaceRoleCount; ++role)
        if (interfaces[role] != kNoObjectIndex)
            text += "interface " + std::string(InterfaceRoleName(role)) + " object_" +
                    std::to_string(interfaces[role]) + "\n";
    UTILS_FREE(records);
    return text;
}

// A "groups/" table printed as its description lines; an empty text when the file is not there,
// false with the reason when it cannot be read.
bool PrintGroupTable(const std::string& path, GroupTableKind kind, std::string& text, std::string& reason)
{
    const std::u16string widePath = UtilsString_FromUtf8(path.c_str());
    UtilsStream_File stream(kStreamRead, widePath.c_str());
    // Any open failure counts as an absent table: true, with the text unchanged.
    if (Failed(stream.Open()))
        return true;
    uint16_t header = 0;
    char identity[kConstructionIdentitySize];
    GroupTable table = {};
    // Starts as failed, so a bad header or identity also takes the false path below, with its
    // reason already set.
    Status status = kStatusFailed;
    if (!stream.Read(&header, sizeof header, 1) || header != kGroupTableHeaderVersion)
        reason = "not a groups table (header version 20)";
    else if (!ReadConstructionIdentity(&stream, identity))
        reason = "damaged identity text";
    else if (Failed(status = GroupTable_Read(&stream, kind, &table, nullptr)))
        reason = status == kStatusMismatch ? "invalid construction (" + StatusWords(status) + ")" : StatusWords(status);
    stream.Close();
    if (Failed(status)) {
        // Freed even after a failed read, whatever part of the table was filled.
        GroupTable_Free(&table);
        return false;
    }
    // Indexed by kind, so this order must match GroupTableKind's.
    static const char* const kKeywords[kGroupTableKindCount] = {"label", "group", "popup"};
    for (uint32_t i = 0; i < table.count; ++i) {
        const GroupTableRecord& r = table.pRecords[i];
        // Appends to the text shared by all kinds, in kind order.
        text += std::string(kKeywords[kind]) + " " + r.pName;
        if (kind == kGroupTableLabels)
            text += " " + std::to_string(r.word1) + " " + std::to_string(r.word2) + " " + std::to_string(r.byte1) +
                    " " + std::to_string(r.byte2);
        if (kind == kGroupTablePopups)
            text += " " + std::to_string(r.value);
        for (uint32_t m = 0; m < r.memberCount; ++m)
            text += std::string(" ") + r.ppMembers[m];
        text += "\n";
    }
    GroupTable_Free(&table);
    return true;
}

int Dump(const char* path)
{
    const std::u16string widePath = UtilsString_FromUtf8(path);
    UtilsStream_File stream(kStreamRead, widePath.c_str());
    if (Failed(stream.Open())) {
        std::fprintf(stderr, "vornel construct: cannot read %s\n", path);
        return 1;
    }
    std::string reason;
    const std::string text = Print(&stream, reason);
    stream.Close();
    // A successful print always begins with "identity", so an empty text means failure.
    if (text.empty()) {
        std::fprintf(stderr, "vornel construct: %s: %s\n", path, reason.c_str());
        return 1;
    }
    std::string tables;
    // Missing tables are skipped, but a damaged one fails the whole dump.
    for (uint32_t kind = 0; kind < kGroupTableKindCount; ++kind) {
        const std::string tablePath = GroupTablePath(path, GroupTableKind(kind));
        if (!PrintGroupTable(tablePath, GroupTableKind(kind), tables, reason)) {
            std::fprintf(stderr, "vornel construct: %s: %s\n", tablePath.c_str(), reason.c_str());
            return 1;
        }
    }
    // Printed only after every part has been read, so a failure writes nothing to stdout.
    std::fputs(text.c_str(), stdout);
    std::fputs(tables.c_str(), stdout);
    return 0;
}

}  // namespace

// argv[0] is the subcommand: "dump PATH" or "build DESCRIPTION OUTPUT".
int CommandConstruct(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[0], "dump") == 0)
        return Dump(argv[1]);
    if (argc == 3 && std::strcmp(argv[0], "build") == 0)
        return Build(argv[1], argv[2]);
    // Any other form, including a wrong argument count, gives the usage exit code.
    return kExitUsage;
}
