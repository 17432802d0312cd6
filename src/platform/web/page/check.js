// SPDX-License-Identifier: MIT
// The checker's frame: writes the files it is given into a folder of its own
// copy of the module's file system and runs the checker over them.
'use strict';
const CHECK_DIR = '/check';
var Module = {
  print: () => {},
  printErr: (text) => console.warn('checker:', text),
};
window.korvaChecker = new Promise((resolve, reject) => {
  Module.onRuntimeInitialized = () => {
    // files: [{ name, data }], names without folders.
    const check = (files) => {
      if (FS.analyzePath(CHECK_DIR).exists) {
        for (const n of FS.readdir(CHECK_DIR)) if (n !== '.' && n !== '..') FS.unlink(CHECK_DIR + '/' + n);
      } else {
        FS.mkdir(CHECK_DIR);
      }
      for (const f of files) FS.writeFile(CHECK_DIR + '/' + f.name, f.data);
      const report = Module.ccall('korva_check', 'string', ['string', 'number'], [CHECK_DIR, 1]);  // in German
      for (const f of files) FS.unlink(CHECK_DIR + '/' + f.name);
      return report;
    };
    check.dir = CHECK_DIR;
    resolve(check);
  };
  Module.onAbort = reject;
});
