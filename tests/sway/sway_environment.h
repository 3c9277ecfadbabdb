#pragma once
// The one sway a test program runs against: started before its first test, ended after its last.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "sway/sway_session.h"

namespace tarvik::testing {

// The running session while the test program runs, else nullptr.
inline SwaySession* g_session = nullptr;

class SwayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    session_ = std::make_unique<SwaySession>();
    ASSERT_TRUE(session_->ok()) << session_->error();
    std::cout << "[ sway ] " << session_->Version() << "\n";
    g_session = session_.get();
  }
  void TearDown() override {
    g_session = nullptr;
    session_.reset();
  }

 private:
  std::unique_ptr<SwaySession> session_;
};

}  // namespace tarvik::testing
