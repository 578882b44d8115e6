#include <gtest/gtest.h>

#include <type_traits>

#include "CameraFixture.h"

TEST(FactoryTest, OnlyHaiKangYieldsACamera) {
    EXPECT_TRUE(TevraCamera::createInstance(HaiKang));
    for (int type : {1, -1, 2, 1000}) {
        EXPECT_FALSE(TevraCamera::createInstance(static_cast<E_CameraType>(type))) << "type " << type;
    }
}

TEST(FactoryTest, EachCallYieldsAnIndependentObject) {
    auto first = TevraCamera::createInstance(HaiKang);
    auto second = TevraCamera::createInstance(HaiKang);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first.use_count(), 1);
}

TEST(FactoryTest, InterfaceShapeAndCodes) {
    static_assert(std::is_abstract_v<TevraCamera>);
    static_assert(std::has_virtual_destructor_v<TevraCamera>);
    static_assert(!std::is_default_constructible_v<TevraCamera>, "the default constructor is protected");
    static_assert(std::is_same_v<std::underlying_type_t<E_CameraType>, int>);
    static_assert(std::is_same_v<Status, std::int64_t>);
    static_assert(TevraCamera::NO_DEVICE == -97999);
    // A library code keeps its low 32 bits after the sign extension.
    EXPECT_EQ(TevraCamera::NO_HANDLE, -2147483648LL);
    EXPECT_EQ(static_cast<std::uint32_t>(asStatus(CAM_E_CALL_ORDER)), 0x80000003u);
    EXPECT_EQ(asStatus(CAM_E_CALL_ORDER), -2147483645LL);
}

TEST_F(CameraTest, ReservedOperationsReturnZeroInEveryState) {
    auto both = [&] { return std::make_pair(camera->reserved1(), camera->reserved2()); };
    EXPECT_EQ(both(), std::make_pair(Status{0}, Status{0}));
    openGige();
    EXPECT_EQ(both(), std::make_pair(Status{0}, Status{0}));
    ASSERT_EQ(camera->startGrabbing(), 0);
    EXPECT_EQ(both(), std::make_pair(Status{0}, Status{0}));
}
