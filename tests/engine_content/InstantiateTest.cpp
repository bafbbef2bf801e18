// Template instances in files and copies of live hierarchies.

#include "ContentFixture.h"
#include "engine/content/Instantiate.h"
#include "engine/content/SceneManager.h"
#include "support/OwnedWorld.h"

namespace test {
namespace {

using engine::SceneObject;
using engine::Vector3;

// Checks that a copied hierarchy is complete in itself: references to objects inside the copied
// tree lead to the copies, while references to anything else stay as they were. The copies come
// from template files, through a scene or directly, and from the live objects that BuildHierarchy
// sets up with a Probe on each level and one object outside. Probe's awake log shows what each
// copy could already see when it woke, which is how the tests check that fields, references and
// parents are set before any Awake runs.
class InstantiateTest : public ContentTest {};

TEST_F(InstantiateTest, TemplateInstanceTakesOverridesAndPointsInsideItself) {
    engine::Scene& s = world.GetSystem<engine::SceneManager>().LoadSceneNow("Alpha");
    // The roots come in the order of the scene file; the crate at index 1 is the template
    // instance.
    SceneObject* everything = s.GetRootGameObjects()[0];
    SceneObject* crate = s.GetRootGameObjects()[1];
    EXPECT_EQ(crate->name, "Crate A");
    EXPECT_EQ(crate->transform().localPosition(), Vector3(5, 0, 0));
    Probe* cp = crate->GetComponent<Probe>();
    EXPECT_EQ(cp->count, 42);         // overridden by type name
    EXPECT_EQ(cp->label, "crate");    // from the template
    EXPECT_EQ(cp->other.get(), everything);  // override reference into the scene file
    EXPECT_EQ(cp->target.get(), &crate->transform());

    SceneObject* lid = &crate->transform().Find("Lid")->sceneObject();
    Probe* lp = lid->GetComponent<Probe>();
    EXPECT_FALSE(lid->activeSelf());
    EXPECT_EQ(lid->transform().localPosition(), Vector3(0, 2, 0));
    EXPECT_EQ(lp->label, "overridden");  // overridden by the template's component id
    // The template's own references lead to this instance, not to the original.
    EXPECT_EQ(cp->peer.get(), lp);
    EXPECT_EQ(lp->peer.get(), cp);

    auto& db = engine::AssetDatabase::Get();
    Probe* original = db.LoadTemplate("templates/Crate.template.json")->GetComponent<Probe>();
    // LoadTemplate hands out the shared original. The instance has a count of 42 and this one
    // still has 5, so the override was written to the copy alone.
    EXPECT_EQ(original->count, 5);
    EXPECT_NE(original->peer.get(), lp);
}

struct Built {
    SceneObject* root;
    SceneObject* child;
    SceneObject* grandchild;
    SceneObject* outside;
};

// Makes Root > Child > Grandchild plus a separate Outside object. The fields mix references within
// the tree, one to the outside and a null list entry, so one copy exercises every case of
// remapping.
Built BuildHierarchy(WorldTest& t, test::OwnedWorld& world) {
    (void)t;
    Built b;
    b.outside = world.CreateObject("Outside");
    b.root = world.CreateObject("Root");
    b.child = world.CreateObject("Child");
    b.grandchild = world.CreateObject("Grandchild");
    // Parenting with false keeps local values. The positions set below then put Child at (1, 2, 3)
    // + (0, 1, 0) = (1, 3, 3) in the world.
    b.child->transform().SetParent(&b.root->transform(), false);
    b.grandchild->transform().SetParent(&b.child->transform(), false);
    b.root->transform().SetPosition({1, 2, 3});
    b.child->transform().SetLocalPosition({0, 1, 0});
    Probe* rp = b.root->AddComponent<Probe>();
    Probe* cp = b.child->AddComponent<Probe>();
    Probe* gp = b.grandchild->AddComponent<Probe>();
    rp->label = "root";
    cp->label = "child";
    gp->label = "grand";
    rp->peer = cp;             // inside
    rp->other = b.outside;     // outside
    rp->target = &b.grandchild->transform();
    // A list is remapped entry by entry, and the null must come through as never assigned, not as
    // a reference to something lost.
    rp->peers = {cp, gp, nullptr};
    rp->stats = {{"k", 3, {1.5f}}};
    rp->curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    cp->peer = rp;
    gp->peer = cp;
    gp->SetEnabled(false);
    b.grandchild->SetTag("Collectable");
    b.grandchild->layer = 4;
    return b;
}

TEST_F(InstantiateTest, CopyRemapsInsideReferencesAndKeepsOutsideOnes) {
    Built b = BuildHierarchy(*this, world);
    b.grandchild->SetActive(false);
    SceneObject* copy = engine::Instantiate(*b.root);
    ASSERT_NE(copy, b.root);
    // Only the top object gets the suffix; Child keeps its plain name in the copy.
    EXPECT_EQ(copy->name, "Root(Clone)");
    EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));
    ASSERT_EQ(copy->transform().childCount(), 1);
    SceneObject* cc = &copy->transform().GetChild(0)->sceneObject();
    SceneObject* cg = &cc->transform().GetChild(0)->sceneObject();
    EXPECT_EQ(cc->name, "Child");
    EXPECT_EQ(cc->transform().position(), Vector3(1, 3, 3));
    EXPECT_FALSE(cg->activeSelf());
    EXPECT_EQ(cg->tag(), "Collectable");
    EXPECT_EQ(cg->layer, 4);

    Probe* rp = copy->GetComponent<Probe>();
    Probe* cp = cc->GetComponent<Probe>();
    Probe* gp = cg->GetComponent<Probe>();
    EXPECT_EQ(rp->label, "root");
    EXPECT_EQ(rp->peer.get(), cp);
    // Outside is not part of the copied tree, so original and copy share it.
    EXPECT_EQ(rp->other.get(), b.outside);
    EXPECT_EQ(rp->target.get(), &cg->transform());
    ASSERT_EQ(rp->peers.size(), 3u);
    EXPECT_EQ(rp->peers[0].get(), cp);
    EXPECT_EQ(rp->peers[1].get(), gp);
    EXPECT_FALSE(rp->peers[2].WasAssigned());
    EXPECT_EQ(rp->stats[0].weights, std::vector<float>{1.5f});
    EXPECT_EQ(rp->curve, b.root->GetComponent<Probe>()->curve);
    EXPECT_EQ(cp->peer.get(), rp);
    EXPECT_EQ(gp->peer.get(), cp);
    EXPECT_FALSE(gp->enabled());
    // The original is untouched.
    EXPECT_EQ(b.root->GetComponent<Probe>()->peer.get(), b.child->GetComponent<Probe>());
}

TEST_F(InstantiateTest, Placement) {
    Built b = BuildHierarchy(*this, world);
    SceneObject* holder = Make("Holder");
    holder->transform().SetPosition({10, 0, 0});
    // With only a parent given, the local position is kept: (1, 2, 3) under a holder at (10, 0, 0)
    // puts the copy at (11, 2, 3) in the world.
    SceneObject* local = engine::Instantiate(*b.root, &holder->transform());
    EXPECT_EQ(local->transform().parent(), &holder->transform());
    EXPECT_EQ(local->transform().localPosition(), Vector3(1, 2, 3));
    // With true the world position is kept instead, so the local x has to become 1 - 10 = -9.
    SceneObject* kept = engine::Instantiate(*b.root, &holder->transform(), true);
    EXPECT_EQ(kept->transform().position(), Vector3(1, 2, 3));
    // An explicit position and rotation are world values even with a parent, so the holder's
    // offset of 10 must not show up in the result.
    SceneObject* at = engine::Instantiate(*b.root, Vector3(0, 5, 0), engine::Quaternion::Euler(0, 90, 0), &holder->transform());
    EXPECT_NEAR(Vector3::Distance(at->transform().position(), Vector3(0, 5, 0)), 0, 1e-5f);
    EXPECT_NEAR(at->transform().eulerAngles().y, 90, 1e-3f);
    // Copying a component copies the object that holds it and returns the matching component on
    // the copy.
    Probe* cp = engine::Instantiate(*b.child->GetComponent<Probe>());
    EXPECT_EQ(cp->sceneObject().name, "Child(Clone)");
    EXPECT_EQ(cp->label, "child");
    EXPECT_EQ(cp->peer.get(), b.root->GetComponent<Probe>());  // the root was not copied
}

TEST_F(InstantiateTest, CopiesWakeAfterTheWholeCopyExistsInHierarchyOrder) {
    Built b = BuildHierarchy(*this, world);
    b.grandchild->SetActive(false);
    // Drops whatever building the originals logged, so the exact comparison below sees only the
    // copies.
    Probe::AwakeLog().clear();
    SceneObject* copy = engine::Instantiate(*b.root);
    // Each Awake saw its copied fields, its peer's copied fields and the full hierarchy; the
    // inactive grandchild does not wake.
    EXPECT_EQ(Probe::AwakeLog(), (std::vector<std::string>{"Root(Clone):root:child:1", "Child:child:root:1"}));
    // Waking late must make no difference: the entry still shows the copied label "grand" and the
    // peer's label "child".
    copy->transform().GetChild(0)->GetChild(0)->sceneObject().SetActive(true);
    EXPECT_EQ(Probe::AwakeLog().back(), "Grandchild:grand:child:1");
}

TEST_F(InstantiateTest, TemplateCopiesFromFileAndUnregisteredTypesAreRefused) {
    SceneObject* a = engine::InstantiateTemplate("templates/Crate.template.json", Vector3(0, 0, 7), engine::Quaternion::identity());
    EXPECT_EQ(a->name, "Crate(Clone)");
    // The template's original is not active in a hierarchy, but its copy must be.
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform().position(), Vector3(0, 0, 7));
    // Two probes are the crate's and the lid's; the original's own pair must not be counted.
    EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 2u);
    EXPECT_EQ(Probe::AwakeLog(), (std::vector<std::string>{"Crate(Clone):crate:lid:1", "Lid:lid:crate:1"}));

    SceneObject* odd = Make("Odd");
    odd->AddComponent<Unregistered>();
    // Taken after Odd was made, so an equal count afterwards means the refused copy left no
    // half-built root in the scene.
    size_t before = world.activeScene()->rootCount();
    EXPECT_THROW(engine::Instantiate(*odd), engine::ContentError);
    EXPECT_EQ(world.activeScene()->rootCount(), static_cast<int>(before));
}

}  // namespace
}  // namespace test
