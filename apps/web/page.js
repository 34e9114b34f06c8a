// The page around the game (linked with --pre-js, so it runs before the runtime starts): the
// player's progress in IndexedDB, the phone's back button, full screen, the lines the page shows,
// and the hooks for tests (their contract is written at the top of apps/web/page.cpp):
//   touchdownStatus(), touchdownRect(path), touchdownShown(path), touchdownStoreGet(key)
// and the URL's ?scene=N and &bot=1.
(function () {
  'use strict';
  const byId = (id) => document.getElementById(id);
  const canvas = byId('canvas');
  const query = new URLSearchParams(window.location.search);

  // One line per subject, shown until it is replaced or cleared.
  function line(id, text) {
    const el = byId(id);
    if (!el) return;
    el.textContent = text || '';
    el.hidden = !text;
  }

  // WebGL 2, looked for before the game's download is started; the game checks its own context too.
  let webgl2 = false;
  try {
    webgl2 = !!document.createElement('canvas').getContext('webgl2');
  } catch (e) {
    webgl2 = false;
  }
  let stopped = false;
  function fatal(text) {
    stopped = true;
    const box = byId('message');
    box.textContent = text;
    box.hidden = false;
    canvas.hidden = true;
  }

  const args = [];
  if (query.has('scene')) args.push('--scene', query.get('scene'));
  if (query.get('bot') === '1') args.push('--bot');

  // ---- progress: IndexedDB through IDBFS at /data ----
  // 'ok': read from IndexedDB and copied back after every save; 'unavailable': the browser refused
  // IndexedDB (or it never answered), so the game keeps progress in memory; 'failed': a copy back
  // failed (the line says why), and the next save tries again.
  let storage = 'pending';
  let syncing = false, syncAgain = false;
  const kDataDir = '/data';
  function storageLine() {
    if (storage === 'unavailable') line('storage-line', 'This browser does not let the page store anything: progress will not be kept after this visit.');
  }
  function persist() {
    if (storage !== 'ok' && storage !== 'failed') return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    markSaving();
    try {
      FS.syncfs(false, (err) => done(err));
    } catch (e) {
      done(e);
    }
    function done(err) {
      syncing = false;
      if (err) {
        storage = 'failed';
        line('storage-line', 'Progress could not be saved in this browser (' + (err.message || err.name || err) + '); it is kept for this visit and saving is tried again.');
      } else {
        if (!syncAgain) markSaved();
        if (storage === 'failed') {
          storage = 'ok';
          line('storage-line', '');
        }
      }
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    }
  }
  // A page closed (or killed in the background) while a copy was on its way to IndexedDB: the
  // copy's time is noted in localStorage, which writes at once, and the next visit checks that
  // IndexedDB has it and says so when it does not.
  const kSavingMark = 'touchdown-saving';
  const storeTime = () => {
    try {
      return FS.stat(kDataDir + '/store.dat').mtime.getTime();
    } catch (e) {
      return 0;
    }
  };
  function markSaving() {
    try {
      localStorage.setItem(kSavingMark, String(storeTime()));
    } catch (e) {}
  }
  function markSaved() {
    try {
      localStorage.removeItem(kSavingMark);
    } catch (e) {}
  }
  function checkLastVisit() {
    let want = null;
    try {
      want = localStorage.getItem(kSavingMark);
    } catch (e) {}
    if (want === null) return;
    markSaved();
    if (storeTime() < Number(want))
      line('storage-line', 'The page was closed while it was saving progress: the last of it was not kept.');
  }
  function storageIn() {
    let answered = false;
    const finish = (state, why) => {
      if (answered) return;
      answered = true;
      storage = state;
      if (why) console.warn('touchdown: IndexedDB: ' + why);
      storageLine();
      removeRunDependency('touchdown-storage');
    };
    addRunDependency('touchdown-storage');
    const why = (err) => (err && (err.message || err.name)) || String(err);
    const mount = () => {
      try {
        FS.mkdir(kDataDir);
        FS.mount(IDBFS, {}, kDataDir);
        FS.syncfs(true, (err) => {
          if (!err) checkLastVisit();
          finish(err ? 'unavailable' : 'ok', err && why(err));
        });
      } catch (e) {
        finish('unavailable', why(e));
      }
    };
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) return finish('unavailable', 'not offered');
      // Asked first on a database of its own: a refusal then comes back as an answer, where the
      // runtime's own reading would wait for ever or stop the page.
      const probe = indexedDB.open('touchdown-probe');
      probe.onsuccess = () => {
        probe.result.close();
        mount();
      };
      probe.onerror = (event) => {
        event.preventDefault();
        finish('unavailable', why(probe.error));
      };
      probe.onblocked = () => finish('unavailable', 'blocked');
    } catch (e) {
      return finish('unavailable', why(e));
    }
    // A browser that neither opens nor refuses: the game starts without it (and never writes
    // over what IndexedDB may hold, since it then keeps its progress in memory).
    setTimeout(() => finish('unavailable', 'no answer'), 5000);
  }
  const flush = () => {
    if (runtimeReady && !stopped) _td_page_flush();
  };
  window.addEventListener('pagehide', flush);
  window.addEventListener('beforeunload', flush);
  const kSavingNow = 'Saving progress...';
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) flush();
    if (document.hidden && (syncing || syncAgain)) line('storage-line', kSavingNow);
    else if (!document.hidden && byId('storage-line').textContent === kSavingNow) line('storage-line', '');
  });

  // ---- the phone's back button: one entry of our own in the history, pushed again each time ----
  history.pushState({touchdown: true}, '');
  window.addEventListener('popstate', () => {
    history.pushState({touchdown: true}, '');
    if (runtimeReady && !stopped) _td_page_back();
  });

  // ---- full screen, landscape where the phone lets the page lock it ----
  const fullscreen = byId('fullscreen');
  if (fullscreen) {
    const can = document.fullscreenEnabled || document.webkitFullscreenEnabled;
    fullscreen.hidden = !can;
    fullscreen.addEventListener('click', () => {
      const root = document.documentElement;
      if (document.fullscreenElement || document.webkitFullscreenElement) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
        return;
      }
      const asked = (root.requestFullscreen || root.webkitRequestFullscreen).call(root);
      Promise.resolve(asked).then(() => {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
      }).catch(() => {});
    });
  }

  // ---- sound: browsers start it only after the player touches the page ----
  // The hint goes once the sound runs, or after a while: it is a hint, not a state.
  const soundHintUntil = Date.now() + 8000;
  function soundLine() {
    const context = Module['touchdownAudio'];
    const waiting = context && context.state !== 'running' && Date.now() < soundHintUntil;
    line('sound-line', waiting ? 'Tap anywhere for sound.' : '');
  }
  for (const kind of ['pointerdown', 'touchend', 'keydown']) {
    document.addEventListener(kind, () => setTimeout(soundLine, 100), {passive: true});
  }
  setTimeout(soundLine, 8100);

  // ---- the module ----
  Module['arguments'] = args;
  Module['canvas'] = canvas;
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(storageIn);
  Module['touchdownStorageState'] = () => storage;
  Module['touchdownPersist'] = persist;
  Module['touchdownReport'] = (text, isFatal) => {
    if (isFatal) fatal(text);
    else line('error-line', text);
  };
  Module['print'] = (text) => console.log(text);
  Module['printErr'] = (text) => {
    console.error(text);
    // Every problem the game reports reaches the page, not only the console.
    if (!stopped) line('error-line', String(text).replace(/^touchdown: /, ''));
  };
  Module['onAbort'] = (what) => fatal('The game stopped: ' + what);
  let runtimeReady = false;
  Module['onRuntimeInitialized'] = () => {
    runtimeReady = true;
    setTimeout(soundLine, 0);
  };

  if (!webgl2) {
    // No context to draw in: say so, and start nothing.
    fatal('This browser cannot show the game: it needs WebGL 2, which is switched off or missing here.');
    Module['preRun'].push(() => addRunDependency('touchdown-no-webgl2'));
  }

  // ---- the hooks ----
  const status = () => {
    const s = stopped || !runtimeReady ? {ready: false, scene: '', paused: false, frames: 0}
                                       : JSON.parse(UTF8ToString(_td_page_status()));
    return JSON.stringify({ready: s.ready, scene: s.scene, paused: s.paused,
                           storage: storage === 'pending' ? 'unavailable' : storage, webgl2: webgl2, frames: s.frames});
  };
  const withString = (text, call) => {
    const size = lengthBytesUTF8(text) + 1;
    const at = _malloc(size);
    try {
      stringToUTF8(text, at, size);
      return call(at);
    } finally {
      _free(at);
    }
  };
  window.touchdownStatus = status;
  window.touchdownRect = (path) => {
    if (!runtimeReady) return null;
    const r = JSON.parse(UTF8ToString(withString(String(path), _td_page_rect)));
    if (!r) return null;
    const box = canvas.getBoundingClientRect();
    return JSON.stringify({x: r.x + box.left, y: r.y + box.top, w: r.w, h: r.h});
  };
  window.touchdownShown = (path) => runtimeReady && withString(String(path), _td_page_shown) === 1;
  window.touchdownStoreGet = (key) => runtimeReady ? UTF8ToString(withString(String(key), _td_page_store_get)) : '';
})();
