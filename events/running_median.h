#pragma once

#include <array>
#include <cstdint>

namespace virelo {

// The median of a changing multiset of small whole numbers (0..Bins-1),
// kept in a histogram: adding or removing a value costs a few steps, and
// the median moves with it, never rescanned.
template <int Bins>
class RunningMedian {
  public:
    void add(int value) {
        ++counts_[value];
        ++size_;
        if (value < middle_)
            ++below_;
        settle();
    }
    void remove(int value) {
        --counts_[value];
        --size_;
        if (value < middle_)
            --below_;
        settle();
    }
    void clear() {
        counts_.fill(0);
        size_ = below_ = 0;
        middle_ = 0;
    }
    int size() const { return size_; }

    // The median, inside its bin by the share of the values in it that lie
    // below the middle (so 2, 3, 3, 4 gives 3.0 and a run of one value its
    // value); 0 when empty.
    double median() const {
        if (size_ == 0)
            return 0;
        const double half = size_ / 2.0;
        const int inBin = counts_[middle_];
        return middle_ - 0.5 + (half - below_) / inBin;
    }

  private:
    // Keeps middle_ at the bin holding the middle value: below_ < half
    // <= below_ + counts_[middle_].
    void settle() {
        if (size_ == 0) {
            middle_ = below_ = 0;
            return;
        }
        const double half = size_ / 2.0;
        while (below_ >= half) {
            --middle_;
            below_ -= counts_[middle_];
        }
        while (below_ + counts_[middle_] < half) {
            below_ += counts_[middle_];
            ++middle_;
        }
    }

    std::array<int32_t, Bins> counts_{};
    int size_ = 0;
    int middle_ = 0;  // the bin of the median
    int below_ = 0;   // values in the bins below middle_
};

}  // namespace virelo
