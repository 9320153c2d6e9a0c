#include "engine/uObject.h"

#include <utility>

TAnimObject::TAnimObject() = default;
TAnimObject::~TAnimObject() = default;

TAnimObjects::~TAnimObjects() { Clear(); }

void TAnimObjects::Add(std::unique_ptr<TAnimObject> obj) {
  obj->SetObjIndex(Count());
  Objects.push_back(std::move(obj));
}

void TAnimObjects::Delete(int idx) {
  Objects.erase(Objects.begin() + idx);
  for (int i = idx; i < Count(); ++i) Objects[static_cast<size_t>(i)]->SetObjIndex(i);
}

void TAnimObjects::Swap(int srcIdx, int destIdx) {
  std::swap(Objects[static_cast<size_t>(srcIdx)], Objects[static_cast<size_t>(destIdx)]);
  Objects[static_cast<size_t>(srcIdx)]->SetObjIndex(srcIdx);
  Objects[static_cast<size_t>(destIdx)]->SetObjIndex(destIdx);
}

void TAnimObjects::Clear() {
  // First to last, as the objects were added.
  for (auto& obj : Objects) obj.reset();
  Objects.clear();
}
