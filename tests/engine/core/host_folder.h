/*
 * Gives each test a scratch folder in the host's temporary directory, named after its suite and
 * test, with helpers that write and read files there as raw bytes. SetUp sets dir_, on which the
 * helpers and TearDown rely, so a derived fixture with its own SetUp has to call this one first.
 */
#pragma once
// A fresh host folder for each test, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/wide_string.h"
#include "support/scratch.h"

class HostFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           testsupport::AsPathComponent("core-" + std::string(test->test_suite_name()) + "-" +
                                        test->name());
    // Creating a folder that exists already is no error, so leftovers of an aborted run have to go
    // first.
    testsupport::RemoveTree(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { testsupport::RemoveTree(dir_); }

  // `name` below the folder as the engine holds a host path.
  KWideString Host(const std::string& name) const {
    return KWideString::FromHost((dir_ / name).string());
  }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
};
