// cloud-seed --source <folder> [--prefix <path>] [--container <id>] [--type <record type>]
//            (--root <container folder> | --url <server address> [--token-file <file>])
// Every file below the source folder becomes an asset whose path is the prefix and its relative path.
// Over --url, the write token is the first line of --token-file, else CLOUD_SERVER_TOKEN, as the
// server takes it.
#include "FolderDatabase.h"
#include "HttpDatabase.h"
#include "KXSearchPathDirectory.h"
#include "QDCloudKitResources.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <cstdio>
#include "Vyr_Version.h"

namespace
{

const char usageText[] =
	"usage: cloud-seed --source <folder> [--prefix <path>] [--container <id>] [--type <type>]\n"
	"                  (--root <container folder> | --url <address> [--token-file <file>])\n"
	"Over --url the write token is the first line of --token-file, else $CLOUD_SERVER_TOKEN.\n";

// A command line that is not understood: what was wrong, then the usage.
int usage(const std::string& problem)
{
	std::cerr << "cloud-seed: " << problem << "\n"
			  << usageText;
	return 2;
}

} // namespace

int main(int argc, char** argv)
{
	const std::set<std::string> known{"--source", "--prefix", "--container", "--type", "--root", "--url", "--token-file"};
	if (argc == 2 && std::string(argv[1]) == "--version")
	{
		std::printf("cloud-seed %s\n", VYR_VERSION);
		return 0;
	}
	if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
	{
		std::cout << usageText;
		return 0;
	}
	std::map<std::string, std::string> options{{"--container", "iCloud.com.orvane.game"}, {"--type", "Assets"}};
	for (int i = 1; i < argc; i += 2)
	{
		if (!known.count(argv[i]))
		{
			return usage(std::string("unknown option '") + argv[i] + "'");
		}
		if (i + 1 >= argc)
		{
			return usage(std::string(argv[i]) + " needs a value");
		}
		options[argv[i]] = argv[i + 1];
	}
	if (!options.count("--source"))
	{
		return usage("--source is required");
	}
	if (options.count("--root") == options.count("--url"))
	{
		return usage("give one of --root and --url");
	}
	if (options.count("--token-file") && !options.count("--url"))
	{
		return usage("--token-file goes with --url");
	}
	std::string token;
	if (options.count("--token-file"))
	{
		std::ifstream in(options["--token-file"]);
		if (!std::getline(in, token) || token.empty())
		{
			std::cerr << "cloud-seed: cannot read the token file\n";
			return 1;
		}
	}
	else if (const char* fromEnvironment = std::getenv("CLOUD_SERVER_TOKEN"))
	{
		token = fromEnvironment;
	}
	std::string prefix = options.count("--prefix") ? options["--prefix"] : "";
	if (!prefix.empty() && prefix.back() != '/')
	{
		prefix += '/';
	}

	// The store's queue clears a stale file in Documents; keep the player's own folder out of it.
	std::string scratch = (std::filesystem::temp_directory_path() / "cloud-seed-XXXXXX").string();
	if (!::mkdtemp(scratch.data()))
	{
		std::cerr << "cloud-seed: cannot make a scratch folder\n";
		return 1;
	}
	KXSearchPath::setRoot(KXSearchPathDirectory::documents, scratch);
	int status = 0;
	try
	{
		QDCloudKitResources::Environment environment;
		if (options.count("--root"))
		{
			environment.database = std::make_shared<Cloud::FolderDatabase>(options["--root"]);
		}
		else
		{
			Cloud::HttpDatabaseOptions http;
			http.baseURL = options["--url"];
			http.writeToken = token;
			environment.database = std::make_shared<Cloud::HttpDatabase>(http);
		}
		const auto store = QDCloudKitResources::make(options["--container"], options["--type"], environment);

		const std::filesystem::path source = options["--source"];
		Assets assets;
		for (const auto& entry : std::filesystem::recursive_directory_iterator(source))
		{
			if (entry.is_regular_file())
			{
				const std::string path = prefix + std::filesystem::relative(entry.path(), source).generic_string();
				assets.push_back(std::make_shared<Asset>(entry.path(), path, options["--type"]));
			}
		}
		int lastPercent = -1;
		store->uploadAssets(assets, [&](double fraction)
			{
            const int percent = static_cast<int>(fraction * 100);
            if (percent / 10 != lastPercent / 10) {
                std::cout << "uploaded " << percent << "%" << std::endl;
                lastPercent = percent;
            } });
		std::cout << "seeded " << assets.size() << " assets" << std::endl;
	}
	catch (const std::exception& error)
	{
		std::cerr << "cloud-seed: " << error.what() << "\n";
		status = 1;
	}
	std::error_code ignored;
	std::filesystem::remove_all(scratch, ignored);
	return status;
}
