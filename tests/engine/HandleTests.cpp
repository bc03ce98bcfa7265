/*
 * Checks how handles compare, before and after their target dies, and what happens when an empty
 * one is dereferenced. One target type is used through its own class and through an interface, so
 * equality must hold across handle types as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "engine/Handle.h"
#include "engine/Log.h"

using namespace engine;

namespace {

struct INamed {
    virtual ~INamed() = default;
    virtual int Number() const = 0;
};

class Target : public Trackable, public INamed {
public:
    int Number() const override { return 5; }
    // Makes the target dead to its handles while its memory stays valid.
    void Kill() { MarkDead(); }
};

TEST(HandleIdentity, HandlesCompareTheirTargetsTokenNotItsAddress) {
    // Placing both objects in one aligned buffer guarantees the reused address, which heap
    // allocation would leave to chance. The destructors must therefore be called by hand.
    alignas(Target) unsigned char storage[sizeof(Target)];
    auto* first = new (storage) Target;
    const Handle<Target> old(first);
    const Handle<INamed> oldByInterface(first);
    first->~Target();
    auto* second = new (storage) Target;  // The same address, a new object.
    const Handle<Target> fresh(second);

    EXPECT_FALSE(old == fresh);
    EXPECT_FALSE(old.SameAs(second));
    EXPECT_TRUE(fresh.SameAs(second));
    EXPECT_FALSE(old);
    EXPECT_TRUE(Handle<INamed>(old) == oldByInterface);  // Same object, by another type.
    second->~Target();
}

TEST(HandleIdentity, HandlesOfOneObjectStayEqualAfterItDies) {
    Target target;
    const Handle<Target> a(&target);
    const Handle<Target> b(&target);
    target.Kill();
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.SameAs(&target));  // Dead, not freed: still the same object.
    EXPECT_TRUE(Handle<Target>() == Handle<Target>(nullptr));
    EXPECT_FALSE(Handle<Target>() == a);
}

TEST(HandleDeathTest, DereferencingAnEmptyHandleIsACheckedFailure) {
    // This style starts the test program afresh for the child process, which is more dependable
    // when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto target = std::make_unique<Target>();
    const Handle<INamed> handle(target.get());
    EXPECT_EQ(handle->Number(), 5);
    // Destroying the target empties the handle, though nothing touched the handle itself.
    target.reset();
#ifdef NDEBUG
    // Without assertions: an error is logged and the access throws instead of reading null.
    Log::SetSinkEnabled(false);
    EXPECT_THROW((void)handle->Number(), EmptyHandleError);
    EXPECT_THROW((void)*Handle<Target>(), EmptyHandleError);
    Log::SetSinkEnabled(true);
#else
    EXPECT_DEATH((void)handle->Number(), "empty handle");
    EXPECT_DEATH((void)(*handle).Number(), "empty handle");
    EXPECT_DEATH((void)*Handle<Target>(), "empty handle");
#endif
}

}  // namespace
