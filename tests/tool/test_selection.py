"""Which files a run takes: extensions, exclusions, hidden names, lists of
paths, and shards that share one migration."""
import os
import subprocess
import unittest

from tool_test_support import ToolTestCase, make_tree

TREE = {
    "src/a.cpp": b"ZORBody a;\n",
    "src/b.h": b"ZORBody b;\n",
    "src/c.txt": b"ZORBody c;\n",
    "src/gen/d.cc": b"ZORBody d;\n",
    "src/.hidden.cpp": b"ZORBody e;\n",
    "src/.git/f.cpp": b"ZORBody f;\n",
    "src/z/y/x.hpp": b"ZORBody g;\n",
    "src/Upper.CPP": b"ZORBody h;\n",
}


class SelectionTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def selected(self, *args, input=None):
        result = self.run_tool("--check", "-q", *args, input=input)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        return result.stdout.decode().splitlines()

    def test_folders_are_walked_in_sorted_order_by_extension(self):
        self.assertEqual(self.selected("src"),
                         ["src/a.cpp", "src/b.h", "src/gen/d.cc", "src/z/y/x.hpp"])

    def test_the_default_extensions_take_include_and_module_files(self):
        names = ["t.inc", "m.ixx", "m.cppm", "m.ccm", "m.cxxm", "m.c++m", "t.incl", "m.cpp.orig", "m.mpp"]
        make_tree(self.dir, {"more/" + name: b"ZORBody b;\n" for name in names})
        self.assertEqual(self.selected("more"),
                         ["more/m.c++m", "more/m.ccm", "more/m.cppm", "more/m.cxxm", "more/m.ixx", "more/t.inc"])

    def test_ext_sets_the_extensions(self):
        self.assertEqual(self.selected("--ext", "txt,.CPP", "src"), ["src/Upper.CPP", "src/c.txt"])
        self.assertEqual(self.selected("--ext", "h", "--ext", "hpp", "src"),
                         ["src/b.h", "src/z/y/x.hpp"])

    def test_exclude_matches_names_and_paths(self):
        self.assertEqual(self.selected("--exclude", "gen", "--exclude", "*.h", "src"),
                         ["src/a.cpp", "src/z/y/x.hpp"])
        self.assertEqual(self.selected("--exclude", "src/z/*", "src"),
                         ["src/a.cpp", "src/b.h", "src/gen/d.cc"])

    def test_hidden_names_are_taken_only_when_named(self):
        self.assertEqual(self.selected("src/.hidden.cpp", "src/.git"),
                         ["src/.hidden.cpp", "src/.git/f.cpp"])

    def test_files_from_composes_with_git_ls_files(self):
        subprocess.run(["git", "init", "-q", "src"], cwd=self.dir, check=True)
        with open(self.path("src/.gitignore"), "w") as ignore:
            ignore.write("gen/\n")
        subprocess.run(["git", "add", "."], cwd=self.path("src"), check=True)
        listed = subprocess.run(["git", "ls-files"], cwd=self.path("src"), check=True,
                                stdout=subprocess.PIPE).stdout
        result = self.run_tool("--check", "-q", "--files-from", "-", input=listed,
                               cwd=self.path("src"))
        self.assertEqual(result.stdout.decode().splitlines(),
                         [".hidden.cpp", "a.cpp", "b.h", "z/y/x.hpp"])

    def test_shards_cover_every_file_once(self):
        files = {"many/f%03d.cpp" % i: b"ZORBody x;\n" for i in range(60)}
        make_tree(self.dir, files)
        everything = self.selected("many")
        self.assertEqual(len(everything), 60)
        slices = [self.selected("--shard", "%d/3" % k, "many") for k in (1, 2, 3)]
        self.assertEqual(sorted(sum(slices, [])), sorted(everything))
        for files_of_slice in slices:
            self.assertGreater(len(files_of_slice), 5)
            self.assertEqual(files_of_slice, sorted(files_of_slice))
        self.assertEqual(slices[1], self.selected("--shard", "2/3", "many"))


class ShardTest(ToolTestCase):
    def selected(self, *args):
        result = self.run_tool("--check", "-q", *args)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        return result.stdout.decode().splitlines()

    def test_shards_do_not_depend_on_the_spelling_of_the_path(self):
        files = {"src/d%d/f%02d.cpp" % (i % 3, i): b"ZORBody x;\n" for i in range(30)}
        make_tree(self.dir, files)
        spellings = [self.path("src"), "src", "./src/"]
        slices = [self.selected("--shard", "%d/3" % (k + 1), spelling)
                  for k, spelling in enumerate(spellings)]
        names = [os.path.relpath(os.path.join(self.dir, name), self.path("src"))
                 for name in sum(slices, [])]
        self.assertEqual(sorted(names), sorted(name[4:] for name in files))

    def test_shards_split_evenly_for_every_count(self):
        # Every name holds the same number of odd bytes: FNV-1a's low bit
        # alone would put them all into one of two shards.
        odd_letters = "acegikmoqsuwyACE"
        names = ["f%s%s.cpp" % (x, y) for x in odd_letters for y in odd_letters]
        make_tree(self.dir, {"even/" + name: b"ZORBody x;\n" for name in names})
        for count in (2, 3, 4, 5, 7, 8):
            with self.subTest(count=count):
                sizes = [len(self.selected("--shard", "%d/%d" % (k, count), "even"))
                         for k in range(1, count + 1)]
                self.assertEqual(sum(sizes), len(names))
                expected = len(names) / count
                for size in sizes:
                    self.assertLess(abs(size - expected), expected / 2, sizes)


if __name__ == "__main__":
    unittest.main()
