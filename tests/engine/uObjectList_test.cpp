// The owning list: order, renumbering and freeing.
#include <gtest/gtest.h>

#include "engine/uObject.h"

namespace {

// Counts the objects alive, so that the test sees what the list frees.
int gAlive = 0;
struct TCountedObject : TTextObject {
  TCountedObject() { ++gAlive; }
  ~TCountedObject() override { --gAlive; }
};

std::vector<int> FontSizes(const TAnimObjects& list) {
  std::vector<int> r;
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list[i]->ObjIndex(), i);
    r.push_back(static_cast<TTextObject*>(list[i])->FontSize());
  }
  return r;
}

TEST(AnimObjects, AddDeleteSwapRenumberAndFree) {
  {
    TAnimObjects list;
    for (int size : {10, 20, 30}) {
      auto obj = std::make_unique<TCountedObject>();
      obj->SetFontSize(size);
      obj->SetObjIndex(77);
      list.Add(std::move(obj));
    }
    EXPECT_EQ(FontSizes(list), (std::vector<int>{10, 20, 30}));
    list.Delete(0);
    EXPECT_EQ(gAlive, 2);
    EXPECT_EQ(FontSizes(list), (std::vector<int>{20, 30}));
    list.Swap(0, 1);
    EXPECT_EQ(FontSizes(list), (std::vector<int>{30, 20}));
    list.Add(std::make_unique<TCountedObject>());
    list.Delete(2);
    list.Delete(1);
    EXPECT_EQ(FontSizes(list), (std::vector<int>{30}));
    list.Clear();
    EXPECT_EQ(gAlive, 0);
    list.Add(std::make_unique<TCountedObject>());
    list.Add(std::make_unique<TCountedObject>());
  }
  EXPECT_EQ(gAlive, 0);  // the list's destructor frees what it holds
}

}  // namespace
