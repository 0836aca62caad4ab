// The module marker, found the way a loader finds it: by its plain name.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(ModuleMarker, IsFoundUndecoratedThroughDlsymAndReturnsOne)
{
    void* module = dlopen(ZORKRN_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    void* symbol = dlsym(module, "ORBENTIS_QUV2_INTERNAL_ZORKRNItfTextUtilities");
    ASSERT_NE(symbol, nullptr) << dlerror();
    int (*marker)() = reinterpret_cast<int (*)()>(symbol);
    EXPECT_EQ(marker(), 1);
    EXPECT_EQ(dlclose(module), 0);
}

}  // namespace
