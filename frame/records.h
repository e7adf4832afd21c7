// The records that a gauge module hands to the panel host. Their byte layout
// is the interface between the two: fields are packed to 4 bytes so that the
// doubles sit at the same offsets under the Windows and the Linux ABI.
#pragma once

#include <cstddef>
#include <cstdint>

#include "calling_convention.h"

namespace gauge {

// Fixes the memory image that a gauge module and the panel host share. From Linkage the path leads
// to the GaugeHeader, which holds the gauge's routines and, through elementCell, the root element;
// each nextList leads on to further elements. In the other direction the host puts its operations
// table into ImportTable and current values into the ModuleVariable records inside the elements,
// where the callbacks find them. The static assertions at the end stop the build when a change
// moves a checked field.
struct GaugeHeader;
struct ElementHeader;

#pragma pack(push, 4)

// A simulator variable named by its token. The host writes the value field:
// a double for most tokens, or a 32-bit integer or a text address in its
// first four bytes for the tokens that carry those.
struct ModuleVariable {
    std::int32_t token;
    std::uint32_t hostWord;
    std::uint32_t type;
    // For integer and text tokens this is not a meaningful double; integerValue and textValue copy
    // out its first four bytes instead.
    double value;
    double previousValue;
};

using ValueCallback = double(GAUGE_CALL*)(ModuleVariable* variable);  // needles, icons, sprites
using StringCallback = double(GAUGE_CALL*)(double value);
using MouseCallback = std::int32_t(GAUGE_CALL*)(std::uint32_t first, std::uint32_t second);
using GaugeRoutine = void(GAUGE_CALL*)();
using InstallRoutine = void(GAUGE_CALL*)(void* resourceHandle);
using GenerateRoutine = void(GAUGE_CALL*)(std::uint32_t phase);
using ModuleRoutine = void(GAUGE_CALL*)();

// Stored in the header's first word, it tells which record the header belongs to, so kind and
// record type must agree. The numbers are part of the interface: the gaps must stay.
enum ElementKind : std::int32_t {
    staticImageKind = 0,
    needleKind = 1,
    stringKind = 2,
    iconKind = 4,
    spriteKind = 6,
};

// One bit of ElementHeader::imageFlags; setHidden changes it and leaves the other bits as they
// are.
inline constexpr std::uint32_t hiddenFlag = 0x40000000;

// Because key 0 ends the list, a real entry needs another key.
struct FailureEntry {
    std::int32_t key;  // 0 ends the list
    std::int32_t action;
};
using FailureRecord = FailureEntry;

// Must stay the first member of every element record: lists and the root cell hold ElementHeader
// pointers, and the full record is reached by a cast, as sizePointer does with the root.
struct ElementHeader {
    std::int32_t kind;
    std::int32_t resourceId;
    std::int32_t positionX;
    std::int32_t positionY;
    // elementHeader leaves these words zero.
    std::uint32_t hostWords[2];
    std::int32_t offsetX;
    std::int32_t offsetY;
    GaugeHeader* gauge;
    std::uint32_t hostWord;
    ElementHeader* const* nextList;  // ended by a null entry
    const FailureRecord* failureRecord;
    std::uint32_t imageFlags;
    std::uint32_t reserved[2];
};

// The root has to be of this kind, because sizePointer reads the first word after the header as an
// address. In the other element records that word is a variable's token.
struct StaticImageElement {
    ElementHeader header;
    std::uint32_t hostWords[5];  // the first holds the address of a host record
};

struct NeedleElement {
    ElementHeader header;
    ModuleVariable variable;
    ValueCallback callback;
    // Both needle builders leave these zero.
    std::uint32_t settings[3];
    std::int32_t needlePointX;
    std::int32_t needlePointY;
    std::uint32_t hostWords[28];
};

struct StringElement {
    ElementHeader header;
    ModuleVariable variables[3];
    std::uint32_t zeros1[9];
    StringCallback callback;
    // text() leaves this null, so the host's buffer has to be in place before the callback writes
    // through it.
    char* textBuffer;
    std::uint32_t zero2;
    std::int32_t boxWidth;
    std::int32_t boxHeight;
    std::uint32_t zeros3[2];
    std::uint32_t foregroundColour;  // COLORREF 0x00BBGGRR
    std::uint32_t backgroundColour;
    std::uint32_t highlightColour;
    std::uint32_t zeros4[7];
    // text() copies at most 31 characters into a zeroed record, so the name stays zero-ended even
    // when it is cut.
    char fontFace[32];
    std::int32_t fontWeight;
    std::int32_t characterSet;
    std::uint32_t formatFlags;
    std::int32_t characterCount;
    std::uint32_t zeros5[4];
};

struct IconElement {
    ElementHeader header;
    ModuleVariable variable;
    ValueCallback callback;
    std::uint32_t zeros1[5];
    // With resourceId 100 and a count of 3 the pictures are 100, 103 and 106, for results 0, 1 and
    // 2.
    std::int32_t imageCount;
    std::uint32_t zeros2[5];
};

// A source with token 0, no callback and scale 0.0 takes no part.
struct SpriteSource {
    ModuleVariable variable;
    ValueCallback callback;
    // Multiplies the callback's result: 2.5 with a scale of 4.0 gives 10.
    double scale;
};

// The three sources take 40 bytes each from offset 60, so the texture fields begin at 60 + 3 * 40
// = 180.
struct SpriteElement {
    ElementHeader header;
    SpriteSource x;
    SpriteSource y;
    SpriteSource rotation;
    float textureScaleX;
    float textureScaleY;
    std::int32_t textureCentreX;
    std::int32_t textureCentreY;
    std::uint32_t hostWords[31];
};

// Two clickable areas under one parent read 1, 2, 2, 3, 0. The closing 0 is needed even after the
// parent's end.
enum MouseAreaType : std::int32_t {
    mouseListEnd = 0,
    mouseParent = 1,
    mouseChild = 2,
    mouseParentEnd = 3,
};

struct MouseArea {
    std::int32_t type;
    std::int32_t boxX;
    std::int32_t boxY;
    std::int32_t boxWidth;
    std::int32_t boxHeight;
    std::int32_t cursorCode;
    std::uint32_t helpIdentifier;
    std::uint32_t eventFlags;
    std::uint32_t eventIdentifier;
    // Null in structural records. childArea stores the wrapped form, mouseCallbackInModuleState; a
    // bare callback put here would compute in whatever floating-point state the host left.
    MouseCallback callback;
    std::uint32_t callbackData;
};

// Filled by gaugeHeaderFor. The routine pointers are found by their offsets, so their order must
// not change.
struct GaugeHeader {
    std::int32_t version;
    const char* name;
    // rootElement() reads through this cell at each use, so it must hold the root before the first
    // gauge routine runs.
    ElementHeader** elementCell;  // one word: the root element
    GaugeRoutine query;
    InstallRoutine install;
    GaugeRoutine initialize;
    GaugeRoutine update;
    GenerateRoutine generate;
    GaugeRoutine draw;
    GaugeRoutine kill;
    std::uint32_t reserved1;
    std::int32_t nominalWidth;
    std::uint32_t reserved2[10];
};

struct Linkage {
    std::uint32_t moduleIdentifier;
    ModuleRoutine moduleInit;
    ModuleRoutine moduleDeinit;
    std::uint32_t reserved[3];
    // Room for the module's single gauge and the null that ends the list.
    GaugeHeader* gauges[2];  // ended by a null entry
};

struct ImportEntry {
    std::uint32_t identifier;
    // Null at first in the module's table. All seven gauge routines fetch their operations through
    // the first entry's pointer, so the host must fill it before calling any of them.
    void* pointer;
};

struct ImportTable {
    ImportEntry entries[2];  // (0x0F, host services), then (0, 0)
};

#pragma pack(pop)

inline constexpr std::uint32_t linkageModuleIdentifier = 0x13;
// gaugeHeaderFor stores this in GaugeHeader::version.
inline constexpr std::int32_t gaugeHeaderVersion = 610;
// Marks the import entry that receives the operations table.
inline constexpr std::uint32_t hostServicesIdentifier = 0x0F;

// Layout checks: every offset and size the host reads.
#define GAUGE_AT(record, field, offset) static_assert(offsetof(record, field) == (offset))

// Three words put the first double at 12 and the second at 20, 28 bytes in all. With doubles
// aligned to 8 they would move to 16 and 24 and the record would grow to 32.
static_assert(sizeof(ModuleVariable) == 28);
GAUGE_AT(ModuleVariable, hostWord, 4);
GAUGE_AT(ModuleVariable, type, 8);
GAUGE_AT(ModuleVariable, value, 12);
GAUGE_AT(ModuleVariable, previousValue, 20);

// Fifteen 4-byte words; this holds only while pointers are 32 bits wide.
static_assert(sizeof(ElementHeader) == 60);
GAUGE_AT(ElementHeader, resourceId, 4);
GAUGE_AT(ElementHeader, positionX, 8);
GAUGE_AT(ElementHeader, positionY, 12);
GAUGE_AT(ElementHeader, hostWords, 16);
GAUGE_AT(ElementHeader, offsetX, 24);
GAUGE_AT(ElementHeader, offsetY, 28);
GAUGE_AT(ElementHeader, gauge, 32);
GAUGE_AT(ElementHeader, hostWord, 36);
GAUGE_AT(ElementHeader, nextList, 40);
GAUGE_AT(ElementHeader, failureRecord, 44);
GAUGE_AT(ElementHeader, imageFlags, 48);
GAUGE_AT(ElementHeader, reserved, 52);

static_assert(sizeof(StaticImageElement) == 80);
GAUGE_AT(StaticImageElement, hostWords, 60);

static_assert(sizeof(NeedleElement) == 224);
GAUGE_AT(NeedleElement, variable, 60);
GAUGE_AT(NeedleElement, callback, 88);
GAUGE_AT(NeedleElement, settings, 92);
GAUGE_AT(NeedleElement, needlePointX, 104);
GAUGE_AT(NeedleElement, needlePointY, 108);
GAUGE_AT(NeedleElement, hostWords, 112);

// zero2, zeros3 and zeros4 have no check of their own but are pinned by the checked fields on
// either side.
static_assert(sizeof(StringElement) == 312);
GAUGE_AT(StringElement, variables, 60);
GAUGE_AT(StringElement, zeros1, 144);
GAUGE_AT(StringElement, callback, 180);
GAUGE_AT(StringElement, textBuffer, 184);
GAUGE_AT(StringElement, boxWidth, 192);
GAUGE_AT(StringElement, boxHeight, 196);
GAUGE_AT(StringElement, foregroundColour, 208);
GAUGE_AT(StringElement, backgroundColour, 212);
GAUGE_AT(StringElement, highlightColour, 216);
GAUGE_AT(StringElement, fontFace, 248);
GAUGE_AT(StringElement, fontWeight, 280);
GAUGE_AT(StringElement, characterSet, 284);
GAUGE_AT(StringElement, formatFlags, 288);
GAUGE_AT(StringElement, characterCount, 292);
GAUGE_AT(StringElement, zeros5, 296);

static_assert(sizeof(IconElement) == 136);
GAUGE_AT(IconElement, variable, 60);
GAUGE_AT(IconElement, callback, 88);
GAUGE_AT(IconElement, imageCount, 112);
GAUGE_AT(IconElement, zeros2, 116);

static_assert(sizeof(SpriteSource) == 40);
static_assert(sizeof(SpriteElement) == 320);
GAUGE_AT(SpriteElement, x, 60);
// The callback follows the 28-byte variable, 60 + 28 = 88, and the scale comes directly after it
// at 92, a double on a 4-byte boundary.
GAUGE_AT(SpriteElement, x.callback, 88);
GAUGE_AT(SpriteElement, x.scale, 92);
GAUGE_AT(SpriteElement, y, 100);
GAUGE_AT(SpriteElement, y.callback, 128);
GAUGE_AT(SpriteElement, y.scale, 132);
GAUGE_AT(SpriteElement, rotation, 140);
GAUGE_AT(SpriteElement, rotation.callback, 168);
GAUGE_AT(SpriteElement, rotation.scale, 172);
GAUGE_AT(SpriteElement, textureScaleX, 180);
GAUGE_AT(SpriteElement, textureScaleY, 184);
GAUGE_AT(SpriteElement, textureCentreX, 188);
GAUGE_AT(SpriteElement, textureCentreY, 192);
GAUGE_AT(SpriteElement, hostWords, 196);

static_assert(sizeof(FailureEntry) == 8);

// Eleven words. Mouse areas form an array, so a wrong size would misplace each record after the
// first.
static_assert(sizeof(MouseArea) == 44);
GAUGE_AT(MouseArea, boxX, 4);
GAUGE_AT(MouseArea, boxY, 8);
GAUGE_AT(MouseArea, boxWidth, 12);
GAUGE_AT(MouseArea, boxHeight, 16);
GAUGE_AT(MouseArea, cursorCode, 20);
GAUGE_AT(MouseArea, helpIdentifier, 24);
GAUGE_AT(MouseArea, eventFlags, 28);
GAUGE_AT(MouseArea, eventIdentifier, 32);
GAUGE_AT(MouseArea, callback, 36);
GAUGE_AT(MouseArea, callbackData, 40);

static_assert(sizeof(GaugeHeader) == 88);
GAUGE_AT(GaugeHeader, name, 4);
GAUGE_AT(GaugeHeader, elementCell, 8);
GAUGE_AT(GaugeHeader, query, 12);
GAUGE_AT(GaugeHeader, install, 16);
GAUGE_AT(GaugeHeader, initialize, 20);
GAUGE_AT(GaugeHeader, update, 24);
GAUGE_AT(GaugeHeader, generate, 28);
GAUGE_AT(GaugeHeader, draw, 32);
GAUGE_AT(GaugeHeader, kill, 36);
GAUGE_AT(GaugeHeader, reserved1, 40);
GAUGE_AT(GaugeHeader, nominalWidth, 44);
GAUGE_AT(GaugeHeader, reserved2, 48);

static_assert(sizeof(Linkage) == 32);
GAUGE_AT(Linkage, moduleInit, 4);
GAUGE_AT(Linkage, moduleDeinit, 8);
GAUGE_AT(Linkage, reserved, 12);
GAUGE_AT(Linkage, gauges, 24);

// Two entries of 8 bytes, an identifier and a 32-bit pointer each.
static_assert(sizeof(ImportTable) == 16);

#undef GAUGE_AT

}  // namespace gauge
