"""-i keeps a file's extended attributes, ACLs among them, or leaves the
file as it is with a message: never a silent drop."""
import errno
import os
import struct
import unittest

from tool_test_support import (ToolTestCase, become, give_tree_to, make_tree, migrated, read_tree,
                               tool_any_user_can_run, unused_uid)

TEXT = b"ZORBody a;\n"


def access_acl(entries):
    """The value of system.posix_acl_access: (tag, permissions, id) triples."""
    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", tag, perm, ident)
                                           for tag, perm, ident in entries)


USER_OBJ, USER, GROUP_OBJ, MASK, OTHER = 0x01, 0x02, 0x04, 0x10, 0x20
UNDEFINED_ID = 0xFFFFFFFF
ACL = access_acl([(USER_OBJ, 6, UNDEFINED_ID), (USER, 6, 4321), (GROUP_OBJ, 4, UNDEFINED_ID),
                  (MASK, 6, UNDEFINED_ID), (OTHER, 4, UNDEFINED_ID)])


class ExtendedAttributesTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, {"src/a.cpp": TEXT, "src/b.cpp": TEXT})
        try:
            os.setxattr(self.path("src/a.cpp"), "user.zorkrn.origin", b"kept\x00\xff")
        except OSError as error:
            if error.errno in (errno.ENOTSUP, errno.EPERM):
                self.skipTest("the file system takes no user attributes: %s" % error)
            raise

    def test_attributes_and_acls_are_kept(self):
        acl = True
        try:
            os.setxattr(self.path("src/a.cpp"), "system.posix_acl_access", ACL)
        except OSError:
            acl = False  # no ACLs here: the user attribute alone is tested
        before = {name: os.getxattr(self.path("src/a.cpp"), name)
                  for name in os.listxattr(self.path("src/a.cpp"))}
        mode = os.stat(self.path("src/a.cpp")).st_mode
        result = self.run_tool("-i", "src")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("src")), {"a.cpp": migrated(TEXT), "b.cpp": migrated(TEXT)})
        after = {name: os.getxattr(self.path("src/a.cpp"), name)
                 for name in os.listxattr(self.path("src/a.cpp"))}
        self.assertEqual(after, before)
        self.assertEqual(os.stat(self.path("src/a.cpp")).st_mode, mode)
        if acl:
            self.assertEqual(after["system.posix_acl_access"], ACL)
        self.assertEqual(os.listxattr(self.path("src/b.cpp")), [])

    def test_attributes_the_folder_would_give_are_not_added(self):
        try:
            os.setxattr(self.path("src"), "system.posix_acl_default", ACL)
        except OSError as error:
            self.skipTest("no default ACLs here: %s" % error)
        result = self.run_tool("-i", "src")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("src")), {"a.cpp": migrated(TEXT), "b.cpp": migrated(TEXT)})
        self.assertEqual(os.listxattr(self.path("src/b.cpp")), [])
        self.assertEqual(os.listxattr(self.path("src/a.cpp")), ["user.zorkrn.origin"])

    @unittest.skipUnless(os.geteuid() == 0,
                         "needs root, to give a file an attribute that its owner cannot set")
    def test_an_attribute_that_cannot_be_kept_stops_the_rewrite(self):
        # security.* attributes are readable by all, settable only with
        # CAP_SYS_ADMIN: the owner's run cannot give them to the new file.
        try:
            os.setxattr(self.path("src/a.cpp"), "security.zorkrn", b"label")
        except OSError as error:
            self.skipTest("cannot set a security attribute here: %s" % error)
        uid = unused_uid()
        give_tree_to(self.dir, uid)
        result = self.run_tool("-i", "src", preexec_fn=lambda: become(uid), tool=tool_any_user_can_run())
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: cannot keep the extended attribute security.zorkrn of src/a.cpp: "
                      b"Operation not permitted; left as it is\n", result.stderr)
        self.assertEqual(read_tree(self.path("src")), {"a.cpp": TEXT, "b.cpp": migrated(TEXT)})
        self.assertEqual(os.getxattr(self.path("src/a.cpp"), "security.zorkrn"), b"label")
        self.assertEqual(sorted(os.listdir(self.path("src"))), ["a.cpp", "b.cpp"])


if __name__ == "__main__":
    unittest.main()
