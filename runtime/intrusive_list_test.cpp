/*
 * Appends, unlinks and clears small arrays of jobs, then walks the list to compare the ids, in
 * both directions where it matters.
 */
#include "runtime/intrusive_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace qon {
namespace {

struct Job {
  int id = 0;
  IntrusiveLink link;  // deliberately not the first field
};

std::vector<int> Ids(const IntrusiveList& list) {
  std::vector<int> ids;
  for (Job* j = list.First<Job>(); j != nullptr; j = list.Next<Job>(j)) ids.push_back(j->id);
  return ids;
}

// Follows the previous links, which a forward walk never reads, so damage to them would show up
// only here.
std::vector<int> IdsBackwards(const IntrusiveList& list) {
  std::vector<int> ids;
  for (Job* j = list.Last<Job>(); j != nullptr; j = list.Previous<Job>(j)) ids.push_back(j->id);
  return ids;
}

TEST(IntrusiveList, AppendAndUnlinkFromAnyPosition) {
  IntrusiveList list(offsetof(Job, link));
  EXPECT_EQ(list.First(), nullptr);
  Job jobs[5];
  for (int i = 0; i < 5; ++i) {
    jobs[i].id = i;
    list.Append(&jobs[i]);
  }
  EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2, 3, 4}));
  // These three unlinks cover an element between two others and one next to the sentinel on either
  // side; 1 and 3 must end up joined directly.
  list.Unlink(&jobs[2]);  // middle
  list.Unlink(&jobs[0]);  // head
  list.Unlink(&jobs[4]);  // tail
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(IdsBackwards(list), (std::vector<int>{3, 1}));
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(jobs[2].link.next, nullptr);

  list.Unlink(&jobs[2]);  // already out: nothing changes
  EXPECT_EQ(list.Count(), 2u);

  list.Append(&jobs[2]);  // an unlinked element can be appended again
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 3, 2}));
}

TEST(IntrusiveList, ClearNullsEveryElementsLinks) {
  IntrusiveList list(offsetof(Job, link));
  Job jobs[3];
  for (Job& j : jobs) list.Append(&j);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  for (const Job& j : jobs) {
    EXPECT_EQ(j.link.next, nullptr);
    EXPECT_EQ(j.link.previous, nullptr);
  }
  // Append asserts that both links are null, so this works only if Clear really reset them.
  list.Append(&jobs[1]);
  EXPECT_EQ(list.First<Job>(), &jobs[1]);
}

}  // namespace
}  // namespace qon
