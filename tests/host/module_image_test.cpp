// The image ranges against which the host checks record pointers, and the
// map of records it has found, tried on memory of the test's own: adjoining
// ranges, access rights, sums at the top of the address space, texts that
// end or do not, records that overlap.
#include "host/loaded_module/module_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "host/loaded_module/record_map.h"
#include "host/loaded_module/record_pointers.h"

namespace {

using host::Access;
using host::ImageRange;
using host::ModuleImage;

std::uintptr_t addressOf(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

TEST(ModuleImage, HoldsRecordsInAdjoiningRangesThatAllowTheAccess) {
    alignas(8) static unsigned char memory[64];
    // Each range gives its start, the address just past its end, and whether it may be written and
    // executed. They are listed out of address order, so the image may not depend on the order it
    // is given.
    const std::uintptr_t base = addressOf(memory);
    // Read-only, then writable, then code, each 16 bytes; the last 16 lie outside.
    const ModuleImage image({{base + 16, base + 32, true, false},
                             {base, base + 16, false, false},
                             {base + 32, base + 48, false, true}});
    // Reading is allowed in all three ranges, so a record may span them as if they were one block
    // of 48 bytes; a 49th byte lies outside.
    EXPECT_TRUE(image.holds(memory, 48, Access::read));
    EXPECT_FALSE(image.holds(memory, 49, Access::read));
    EXPECT_TRUE(image.holds(memory + 16, 16, Access::write));
    // Every byte must allow the access. Byte 15 is read-only, and in the next check bytes 32 and
    // 33 belong to the code.
    EXPECT_FALSE(image.holds(memory + 15, 2, Access::write));
    EXPECT_FALSE(image.holds(memory + 30, 4, Access::write));
    EXPECT_TRUE(image.holds(memory + 40, 1, Access::execute));
    EXPECT_FALSE(image.holds(memory + 8, 1, Access::execute));
    // The end of a range is exclusive: byte 47 is the last one inside.
    EXPECT_TRUE(image.contains(memory + 47));
    EXPECT_FALSE(image.contains(memory + 48));
    EXPECT_FALSE(image.contains(reinterpret_cast<const void*>(base - 1)));
}

TEST(ModuleImage, ARecordAtTheTopOfTheAddressSpaceDoesNotWrapInside) {
    // The range holds 15 bytes, since its end, UINTPTR_MAX, is not part of it.
    const std::uintptr_t top = UINTPTR_MAX - 15;
    const ModuleImage image({{top, UINTPTR_MAX, true, false}});
    EXPECT_TRUE(image.holds(reinterpret_cast<const void*>(top), 15, Access::write));
    EXPECT_FALSE(image.holds(reinterpret_cast<const void*>(top), 16, Access::read));
    // Adding the size to the start wraps round to top + 7, an address inside the range, so a plain
    // comparison of that sum with the end would wrongly accept the record.
    EXPECT_FALSE(image.holds(reinterpret_cast<const void*>(top + 8), SIZE_MAX, Access::read));
    EXPECT_FALSE(ModuleImage{}.contains(reinterpret_cast<const void*>(top)));
}

TEST(RecordPointers, SayHowAPointerGoesWrong) {
    alignas(8) static unsigned char memory[400];
    const std::uintptr_t base = addressOf(memory);
    // Bytes 0 to 99 are code, 100 to 199 read-only and 200 to 399 writable.
    const ModuleImage image({{base, base + 100, false, true},
                             {base + 100, base + 200, false, false},
                             {base + 200, base + 400, true, false}});
    const host::RecordPointers pointers(image);
    EXPECT_EQ(pointers.problem(nullptr, 4, Access::read), "is null");
    EXPECT_EQ(pointers.problem(memory + 400, 4, Access::read), "points outside the module");
    // The record starts inside but would end at 404, past the limit of 400, so it gets a different
    // message from a pointer that starts outside.
    EXPECT_EQ(pointers.problem(memory + 396, 8, Access::read),
              "points to 8 bytes that run out of the module");
    EXPECT_EQ(pointers.problem(memory + 150, 8, Access::write), "points into read-only memory of the module");
    EXPECT_EQ(pointers.problem(memory + 150, 1, Access::execute), "points outside the module's code");
    // An empty string means that the pointer is good.
    EXPECT_EQ(pointers.problem(memory + 50, 1, Access::execute), "");
    EXPECT_EQ(pointers.problem(memory + 200, 200, Access::write), "");

    // An element: its header writable, then the whole record of its kind.
    auto* element = reinterpret_cast<gauge::ElementHeader*>(memory + 200);
    element->kind = gauge::stringKind;  // 312 bytes, more than the 200 that are left
    // The size comes from the kind in the header, so the same address is refused as one kind and
    // accepted as another.
    EXPECT_EQ(pointers.elementProblem(element), "points to 312 bytes that run out of the module");
    element->kind = gauge::iconKind;
    EXPECT_EQ(pointers.elementProblem(element), "");
    // Offset 120 is in the read-only range, so the header fails the check for writing.
    EXPECT_EQ(pointers.elementProblem(reinterpret_cast<gauge::ElementHeader*>(memory + 120)),
              "points into read-only memory of the module");
}

TEST(RecordPointers, ReadTextsThatEndInsideTheModule) {
    alignas(8) static char memory[32];
    const ModuleImage image({{addressOf(memory), addressOf(memory) + sizeof memory, false, false}});
    const host::RecordPointers pointers(image);
    std::string problem;
    // Seven bytes: the six letters and the terminating zero.
    std::memcpy(memory, "Ostrel", 7);
    EXPECT_EQ(pointers.text(memory, 16, problem), "Ostrel");
    // The limit counts characters without the zero, so six letters are too many for 5. The result
    // is then empty and the reason is left in problem.
    EXPECT_FALSE(pointers.text(memory, 5, problem));
    EXPECT_EQ(problem, "is longer than 5 characters");
    // No zero is left anywhere. From byte 20 only 12 bytes remain, so the end of the image is
    // reached long before the limit of 255.
    std::memset(memory, 'x', sizeof memory);
    EXPECT_FALSE(pointers.text(memory + 20, 255, problem));
    EXPECT_EQ(problem, "runs out of the module before its terminating zero");
    EXPECT_FALSE(pointers.text(memory + 32, 255, problem));
    EXPECT_EQ(problem, "points outside the module");
}

}  // namespace

namespace {

TEST(RecordMap, NamesTheRecordANewOneWouldOverlap) {
    alignas(8) static unsigned char memory[64];
    host::RecordMap records;
    // The records take bytes 0 to 9 and 20 to 29. An empty answer from overlapping means that the
    // place is free.
    records.add(memory, 10, "the gauge header");
    records.add(memory + 20, 10, "element 2");
    EXPECT_EQ(records.overlapping(memory + 5, 1), "the gauge header");
    // Bytes 10 to 19 touch both neighbours without sharing a byte with either; the next query, 15
    // to 20, shares byte 20 with element 2.
    EXPECT_EQ(records.overlapping(memory + 10, 10), "");
    EXPECT_EQ(records.overlapping(memory + 15, 6), "element 2");
    EXPECT_EQ(records.overlapping(memory + 29, 5), "element 2");
    EXPECT_EQ(records.overlapping(memory + 30, 34), "");
    // Bytes 8 to 27 overlap both records, but the header starts before them, so element 2 is the
    // one named.
    EXPECT_EQ(records.overlapping(memory + 8, 20), "element 2");  // the first one that starts inside
    records.clear();
    EXPECT_EQ(records.overlapping(memory, 64), "");
}

}  // namespace
