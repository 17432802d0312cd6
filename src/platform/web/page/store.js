// SPDX-License-Identifier: MIT
// The files under /save in this browser's storage (IndexedDB, as the
// module's IDBFS keeps them), for the page (scores, a player's own content)
// and the quiz editor (the pack it hands to the page). Every tab has its own
// copy of the files, so a tab writes and reads only the files it means,
// never the whole tree (that would put its old copies of other files over
// newer ones).
'use strict';

const korvaStore = (() => {
  const SAVE = '/save';

  function saved(mode, f) {
    return new Promise((resolve, reject) => IDBFS.getDB(SAVE, (err, db) => {
      if (err) return reject(err);
      let tx;
      try { tx = db.transaction([IDBFS.DB_STORE_NAME], mode); } catch (e) { return reject(e); }
      let result;
      tx.oncomplete = () => resolve(result);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('aborted'));
      result = f(tx.objectStore(IDBFS.DB_STORE_NAME));
    }));
  }

  // Writes these files (and the folders on their way) to the storage and
  // takes the files `gone` out of it, in one go.
  async function storeFiles(paths, gone = []) {
    const entries = [];
    for (const path of paths) {
      const parts = path.slice(SAVE.length + 1).split('/');
      for (let k = 1; k <= parts.length; k++) {
        const p = SAVE + '/' + parts.slice(0, k).join('/');
        if (entries.some((e) => e.path === p)) continue;
        const entry = await new Promise((res, rej) => IDBFS.loadLocalEntry(p, (err, en) => (err ? rej(err) : res(en))));
        entries.push({ path: p, entry });
      }
    }
    await saved('readwrite', (store) => {
      for (const p of gone) store.delete(p);
      for (const e of entries) store.put(e.entry, e.path);
    });
  }

  return { SAVE, saved, storeFiles };
})();
