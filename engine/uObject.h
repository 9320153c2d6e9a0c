#pragma once
// Animated objects over the water picture (still pictures, animated GIFs, captions) and the
// owning list in which a scene keeps them.
#include <memory>
#include <string>
#include <vector>

class TAnimObject {
public:
  TAnimObject();
  virtual ~TAnimObject();
  TAnimObject(const TAnimObject&) = delete;
  TAnimObject& operator=(const TAnimObject&) = delete;

  int ObjIndex() const { return FIdx; }
  void SetObjIndex(int v) { FIdx = v; }

private:
  int FIdx = 0;
};

// Owns its objects; list order is drawing order and every object's ObjIndex is its position.
class TAnimObjects {
public:
  TAnimObjects() = default;
  ~TAnimObjects();
  TAnimObjects(const TAnimObjects&) = delete;
  TAnimObjects& operator=(const TAnimObjects&) = delete;

  int Count() const { return static_cast<int>(Objects.size()); }
  TAnimObject* operator[](int idx) const { return Objects[static_cast<size_t>(idx)].get(); }
  void Add(std::unique_ptr<TAnimObject> obj);
  void Delete(int idx);
  void Swap(int srcIdx, int destIdx);
  void Clear();

  std::vector<std::unique_ptr<TAnimObject>> Objects;
};
