#pragma once
// Seeds of the network and settings readers' fuzz targets: sealed datagrams, transport receive
// scripts, rendezvous, lobby and relay messages, join boxes, address texts, invite and lobby texts,
// router answers, settings files, the old option and statistics files, and datagrams to the
// rendezvous server.

#include <functional>
#include <string>

using SeedWriter = std::function<void(const char* target, const std::string& name, const std::string& bytes)>;

void networkAndSettingsSeeds(const SeedWriter& seed);
