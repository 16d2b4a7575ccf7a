// Runs each benchmark script with three interpreters and prints, per script,
// the figure of each interpreter and the ratios; checks that all interpreters
// print the same checksum.
//   vyr-lua-bench [--repeat N] [script.lua...]
//     N rounds (default 7), each running every interpreter once in turn, so a
//     change in the machine's load reaches all of them alike; prints the median
//     processor time (user + system) of each and the median of the rounds'
//     ratios. Processor time rather than wall time keeps the figures steadier on
//     a busy machine.
//   vyr-lua-bench --instructions [script.lua...]
//     the instructions executed, counted once under valgrind's callgrind:
//     slow (about 70 times), but exact and independent of the machine's load.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct Interpreter
{
	const char* label;
	const char* path;
};

const Interpreter kInterpreters[] = {
	{"Debian lua5.1", VYR_STOCK_LUA},
	{"patched (vyr_lua)", VYR_PATCHED_LUA},
	{"pristine as C++", VYR_PRISTINE_LUA},
};
constexpr int kCount = sizeof(kInterpreters) / sizeof(kInterpreters[0]);

const char* const kScripts[] = {"tables.lua", "strings.lua", "calls.lua", "numeric.lua"};

struct Run
{
	bool ok = false;
	double figure = 0; // seconds, or instructions
	std::string output; // the script's standard output
};

double ChildrenSeconds()
{
	rusage usage{};
	getrusage(RUSAGE_CHILDREN, &usage);
	auto seconds = [](const timeval& t)
	{ return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
	return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs command through the shell, collecting what it prints.
bool Capture(const std::string& command, std::string* output)
{
	FILE* pipe = popen(command.c_str(), "r");
	if (!pipe)
		return false;
	char buffer[256];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output->append(buffer, n);
	return pclose(pipe) == 0;
}

double Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	const size_t n = values.size();
	return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Quoted(const std::string& text)
{
	return "'" + text + "'";
}

Run TimeScript(const char* interpreter, const std::string& script)
{
	Run run;
	double start = ChildrenSeconds();
	run.ok = Capture("exec " + Quoted(interpreter) + " " + Quoted(script), &run.output);
	run.figure = ChildrenSeconds() - start;
	return run;
}

// callgrind writes "==pid== Collected : N" to standard error, which goes to a file here.
Run CountScript(const char* interpreter, const std::string& script)
{
	Run run;
	char log[] = "/tmp/vyr-lua-bench-XXXXXX";
	int fd = mkstemp(log);
	if (fd < 0)
		return run;
	std::string command = std::string("exec ") + VYR_VALGRIND + " --tool=callgrind --callgrind-out-file=/dev/null " +
		Quoted(interpreter) + " " + Quoted(script) + " 2>" + log;
	run.ok = Capture(command, &run.output);
	std::string text;
	Capture(std::string("cat ") + log, &text);
	std::remove(log);
	size_t at = text.find("Collected : ");
	run.ok = run.ok && at != std::string::npos;
	if (run.ok)
		run.figure = std::strtod(text.c_str() + at + 12, nullptr);
	return run;
}

} // namespace

int main(int argc, char** argv)
{
	int repeat = 7;
	bool instructions = false;
	std::vector<std::string> scripts;
	for (int i = 1; i < argc; i++)
	{
		std::string arg = argv[i];
		if (arg == "--repeat" && i + 1 < argc)
		{
			repeat = std::atoi(argv[++i]);
		}
		else if (arg == "--instructions")
		{
			instructions = true;
		}
		else
		{
			scripts.push_back(arg);
		}
	}
	if (instructions && std::string(VYR_VALGRIND).empty())
	{
		std::fprintf(stderr, "vyr-lua-bench: --instructions needs valgrind, which was not found\n");
		return 1;
	}
	if (instructions || repeat < 1)
		repeat = 1;
	if (scripts.empty())
	{
		for (const char* name : kScripts)
			scripts.push_back(std::string(VYR_BENCH_SCRIPTS) + "/" + name);
	}

	if (instructions)
	{
		std::printf("instructions executed, in millions\n");
	}
	else
	{
		std::printf("medians of %d interleaved rounds, processor time in seconds; ratios are medians of the rounds' ratios\n", repeat);
	}
	std::printf("%-12s %14s %18s %16s %14s %16s\n", "script", kInterpreters[0].label, kInterpreters[1].label,
		kInterpreters[2].label, "patched/Debian", "patched/pristine");
	std::fflush(stdout);
	int status = 0;
	for (const std::string& script : scripts)
	{
		std::vector<double> figures[kCount];
		std::vector<double> toDebian;
		std::vector<double> toPristine;
		std::string outputs[kCount];
		for (int r = 0; r < repeat; r++)
		{
			double round[kCount];
			for (int k = 0; k < kCount; k++)
			{
				Run run = instructions ? CountScript(kInterpreters[k].path, script) : TimeScript(kInterpreters[k].path, script);
				if (!run.ok)
				{
					std::fprintf(stderr, "%s failed on %s\n", kInterpreters[k].label, script.c_str());
					return 1;
				}
				round[k] = run.figure;
				figures[k].push_back(run.figure);
				outputs[k] = run.output;
			}
			toDebian.push_back(round[1] / round[0]);
			toPristine.push_back(round[1] / round[2]);
		}
		double scale = instructions ? 1e6 : 1;
		std::string name = script.substr(script.find_last_of('/') + 1);
		std::printf("%-12s %14.3f %18.3f %16.3f %14.3f %16.3f\n", name.c_str(), Median(figures[0]) / scale,
			Median(figures[1]) / scale, Median(figures[2]) / scale, Median(toDebian), Median(toPristine));
		std::fflush(stdout);
		for (int k = 1; k < kCount; k++)
		{
			if (outputs[k] != outputs[0])
			{
				std::fprintf(stderr, "%s: %s printed \"%s\", %s printed \"%s\"\n", name.c_str(), kInterpreters[k].label,
					outputs[k].c_str(), kInterpreters[0].label, outputs[0].c_str());
				status = 1;
			}
		}
	}
	return status;
}
