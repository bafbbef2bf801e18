/*
 * Checks that tag names become ids that compare equal exactly when the names do, and that objects
 * and the world's searches use them. Making a Tag enters its name in a registry, while Tag::Find
 * only looks. Tags are made without a World, so the names here carry a prefix of their own. The
 * later tests set tags on scene objects and search for them by Tag and by text.
 */
#include <string>
#include <vector>

#include "engine/core/Tag.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Adds nothing to Behaviour; it gives a test some component to ask for its object's tag.
struct Marker : Behaviour {};

TEST(TagTest, EqualNamesInternToOneIdAndKeepTheirName) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"TagTestWater", "TagTestWater", true},
        {"TagTestWater", "TagTestLava", false},
        {"TagTestWater", "tagtestwater", false},  // names are case-sensitive, as authored
        {"Untagged", "Untagged", true},
        {"", "", true},  // an empty name is a name like any other
    };
    for (const Case& c : cases) {
        Tag a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.same) << c.a << " / " << c.b;
        EXPECT_EQ(a.id() == b.id(), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(a.name(), c.a);
        EXPECT_EQ(b.name(), c.b);
    }
    EXPECT_TRUE(Tag().untagged());
    // A default tag and one made from the text must be the same id, or untagged objects would
    // compare unequal.
    EXPECT_EQ(Tag(), Tag("Untagged"));
    EXPECT_EQ(Tag().name(), "Untagged");
}

TEST(TagTest, FindingAnUnknownNameDoesNotInternIt) {
    EXPECT_FALSE(Tag::Find("TagTestNeverCarried").has_value());
    // Asked twice because the first lookup could itself have entered the name; the second would
    // then find it.
    EXPECT_FALSE(Tag::Find("TagTestNeverCarried").has_value()) << "a lookup left no entry behind";
    Tag made("TagTestCarried");
    ASSERT_TRUE(Tag::Find("TagTestCarried").has_value());
    EXPECT_EQ(*Tag::Find("TagTestCarried"), made);
}

TEST(TagTest, NamesStayValidWhileTheRegistryGrows) {
    // The Tag is a temporary and gone after this line, so the reference is good only if the text
    // lives in the registry and stays put while 2000 more names arrive.
    const std::string& first = Tag("TagTestFirst").name();
    for (int i = 0; i < 2000; ++i) Tag("TagTestGrow" + std::to_string(i));
    EXPECT_EQ(first, "TagTestFirst");
    EXPECT_EQ(Tag("TagTestGrow1999").name(), "TagTestGrow1999");
}

class TaggedObjectsTest : public test::WorldTest {};

TEST_F(TaggedObjectsTest, ObjectsCompareTagsByIdOrByName) {
    SceneObject* o = Make("crate");
    EXPECT_EQ(o->tag(), "Untagged");
    EXPECT_TRUE(o->CompareTag(Tag()));

    const Tag water("TagTestWater");
    o->SetTag("TagTestWater");
    EXPECT_EQ(o->tagId(), water);
    EXPECT_EQ(o->tag(), "TagTestWater");
    EXPECT_TRUE(o->CompareTag(water));
    EXPECT_TRUE(o->CompareTag("TagTestWater"));
    EXPECT_FALSE(o->CompareTag(Tag("TagTestLava")));
    // Comparing with unknown text must answer false without entering the name, as the next line
    // confirms.
    EXPECT_FALSE(o->CompareTag("TagTestNoSuchTag"));
    EXPECT_FALSE(Tag::Find("TagTestNoSuchTag").has_value());

    // A component answers for its object.
    auto* b = o->AddComponent<Marker>();
    EXPECT_TRUE(b->CompareTag(water));
    EXPECT_EQ(b->tag(), "TagTestWater");
    o->SetTag(Tag());
    // The component was not touched; it must see its object's new tag rather than a copy taken
    // earlier.
    EXPECT_FALSE(b->CompareTag(water));
}

TEST_F(TaggedObjectsTest, FindingByTagSeesActiveObjectsOnly) {
    const Tag bridge("TagTestBridge");
    SceneObject* a = Make("a");
    SceneObject* b = Make("b");
    SceneObject* hidden = Make("hidden");
    Make("other")->SetTag("TagTestOther");
    a->SetTag(bridge);
    b->SetTag("TagTestBridge");
    hidden->SetTag(bridge);
    hidden->SetActive(false);

    // Expects the objects in the order they were made, without the inactive one. A tag set as text
    // and one set by id must be found alike.
    EXPECT_EQ(world.FindGameObjectsWithTag("TagTestBridge"), (std::vector<SceneObject*>{a, b}));
    EXPECT_EQ(FindGameObjectsWithTag(world, bridge), (std::vector<SceneObject*>{a, b}));
    EXPECT_EQ(world.FindWithTag("TagTestBridge"), a);
    EXPECT_EQ(FindWithTag(world, bridge), a);
    EXPECT_EQ(world.FindWithTag("TagTestNobodyCarries"), nullptr);
    EXPECT_TRUE(world.FindGameObjectsWithTag("TagTestNobodyCarries").empty());
}

}  // namespace
