// SPDX-License-Identifier: MIT
// The page served by a hall-of-fame board (tolvenar-board answers GET
// /api/board): a ticket waits for each game, the game started with it is a
// challenge, and at its game over the notice offers to send it, under a
// name kept in localStorage. A board serves the game at /play/; a page
// served anywhere else asks nothing of the network and offers nothing.
(function () {
  'use strict';
  const NAME_KEY = 'tolvenar/board-name';
  const box = document.getElementById('board-submit');
  const nameField = document.getElementById('board-name');
  const send = document.getElementById('board-send');
  const result = document.getElementById('board-result');
  const board = { on: false, asking: false, tickets: 0, game: null, answer: null };
  window.tolvenarBoard = board;

  function game() { return window.Module && Module.calledRun ? Module : null; }

  function askTicket() {
    if (!board.on || board.asking) return;
    board.asking = true;
    // Taken before asking, so that the ticket is younger than this says.
    const fetched = Math.floor(Date.now() / 1000);
    fetch('/api/challenge').then(function (r) {
      if (!r.ok) throw new Error('the board gave no ticket (' + r.status + ')');
      return r.json();
    }).then(function (t) {
      board.asking = false;
      whenRunning(function (m) {
        // Challenges on first: the page's two waits for the game may end in
        // either order, and turning them on drops a ticket offered before.
        m._tolvenar_challenge_on();
        const bytes = new TextEncoder().encode(t.ticket);
        m.HEAPU8.set(bytes, m._tolvenar_ticket_buffer(bytes.length));
        // A game starts on it only while an hour (a quarter of a short
        // ticket's life) is left, as in the desktop programs.
        const life = Number.isInteger(t.expiresIn) && t.expiresIn >= 0 ? t.expiresIn : 24 * 60 * 60;
        m._tolvenar_offer_ticket(t.seed | 0, fetched + life - Math.min(60 * 60, Math.floor(life / 4)));
        board.tickets++;
      });
    }, function (e) {
      board.asking = false;
      console.warn('tolvenar: ' + e.message + '; the games are played as usual, not for the board');
    });
  }

  function whenRunning(then) {
    const m = game();
    if (m) then(m); else setTimeout(function () { whenRunning(then); }, 50);
  }

  // Typing a name must not play the game.
  for (const kind of ['keydown', 'keyup']) nameField.addEventListener(kind, function (e) {
    e.stopPropagation();
    if (kind === 'keydown' && e.key === 'Enter') send.click();
    if (kind === 'keydown' && e.key === 'Escape') nameField.blur();
  });
  try { nameField.value = window.localStorage.getItem(NAME_KEY) || ''; } catch (e) { /* a page that cannot store */ }

  send.addEventListener('click', function () {
    const name = nameField.value.trim();
    if (!board.game || name === '') return;
    try { window.localStorage.setItem(NAME_KEY, name); } catch (e) { /* kept for this game only */ }
    send.disabled = true;
    result.textContent = '…';
    fetch('/api/games', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ name: name, ticket: board.game.ticket, replay: board.game.text }),
    }).then(function (r) {
      return r.json().then(function (j) { return { status: r.status, body: j }; });
    }).then(function (a) {
      board.answer = a;
      if (a.status === 201) {
        result.textContent = '#' + a.body.rank + ' — ' + a.body.score;
        board.game = null;
      } else {
        result.textContent = a.body.error || ('status ' + a.status);
        send.disabled = a.status !== 503 && a.status !== 429;
      }
    }, function (e) {
      result.textContent = e.message;
      send.disabled = false;
    });
  });

  window.addEventListener('tolvenar-challenge', function (e) {
    board.game = e.detail;
    board.answer = null;
    result.textContent = '';
    send.disabled = false;
    box.hidden = false;
  });
  window.addEventListener('tolvenar-want-ticket', askTicket);
  // The offer goes with the notice of its game.
  const notice = document.getElementById('notice');
  new MutationObserver(function () { if (notice.hidden) box.hidden = true; })
    .observe(notice, { attributes: true, attributeFilter: ['hidden'] });

  if (!/^\/play\//.test(location.pathname)) return;
  fetch('/api/board').then(function (r) { return r.ok ? r.json() : null; }).then(function (info) {
    if (!info || info.board !== 'tolvenar') return;
    board.on = true;
    whenRunning(function (m) { m._tolvenar_challenge_on(); });
    askTicket();
  }, function () { /* not served by a board */ });
})();
