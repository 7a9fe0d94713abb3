// COM on the calling thread for the life of the object: the image codec needs it on the
// thread that decodes.
#pragma once

namespace wallpaper::win32 {

class ComApartment {
 public:
  // Joins the multithreaded apartment. A thread that is already in an apartment of
  // either kind can use COM as it is; only a join made here is undone at the end.
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // Whether COM can be used on this thread.
  explicit operator bool() const { return usable_; }

 private:
  bool usable_ = false;
  bool joined_ = false;
};

}  // namespace wallpaper::win32
