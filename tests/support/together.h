#pragma once
// Two pieces of work started at the same moment on threads of their own;
// returns when both have ended.

#include <latch>
#include <thread>

namespace testsupport
{

template <typename A, typename B> void together(A a, B b)
{
    std::latch go(2);
    std::thread ta([&] {
        go.arrive_and_wait();
        a();
    });
    std::thread tb([&] {
        go.arrive_and_wait();
        b();
    });
    ta.join();
    tb.join();
}

} // namespace testsupport
