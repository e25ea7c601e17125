// The touch controls: the game's six keys for the thumbs on a phone or a tablet. The game reads
// them once a frame through Module.touchKey (touch.cpp), beside the keyboard and the pads.
//
// Shown from the start where the main pointer is a finger ("pointer: coarse"), and at the first
// touch anywhere on any other screen (a laptop's touch screen); a desktop that is never touched
// never shows them. A key pressed, or a gamepad used, hides them: that player plays with it;
// the next touch shows them again. While they are hidden a touch only shows them.
//
// Every finger counts on its own, by the control it is on now: one thumb holds Right while the
// other taps Jump, a finger slid from Left onto Right turns the hero, and a finger lifted,
// cancelled (the browser took the touch over) or left on a page that was hidden lets its key
// go. The fingers are followed on the whole document, not on the canvas: a touch that begins
// in a black side bar targets the page's body, and a touch keeps the element it began on.
// Touches on the page's own buttons (fullscreen, Play again) are theirs.
//
// The page is never scrolled, zoomed, selected or pulled to refresh by the fingers: the style
// says so (touch-action, overscroll-behavior, user-select), and the game's touches are kept
// from the browser besides, for the browsers that do not read all of it (iOS).
'use strict';

(function () {
  const root = document.documentElement;
  const controls = Array.from(document.querySelectorAll('#touch .control'));
  const label = control => control.getAttribute('aria-label');
  const fingers = new Map();  // a touch's identifier: the control it is on, or null
  // Keys pressed since the game last read them: a tap shorter than a frame still counts once.
  const tapped = new Set();
  let shown = false;

  function show(on) {
    if (on === shown) return;
    shown = on;
    root.classList.toggle('touch', on);
    if (!on) letGo();
  }

  function letGo() {
    fingers.clear();
    tapped.clear();
    mark();
  }

  function mark() {
    const held = new Set(fingers.values());
    for (const control of controls) control.classList.toggle('held', held.has(control));
  }

  // The control under a point: their areas do not overlap (page.css).
  function controlAt(x, y) {
    for (const control of controls) {
      const box = control.getBoundingClientRect();
      if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return control;
    }
    return null;
  }

  function place(touch) {
    const control = controlAt(touch.clientX, touch.clientY);
    if (control && control !== fingers.get(touch.identifier)) tapped.add(label(control));
    fingers.set(touch.identifier, control);
  }

  function ownTouch(event) {
    return event.target instanceof Element && event.target.closest('button, a, #message') !== null;
  }

  function touched(event) {
    if (event.type === 'touchstart') {
      if (ownTouch(event)) return;
      if (!shown) {
        show(true);  // this touch shows the controls; the next ones play
        event.preventDefault();
        return;
      }
    }
    let ours = false;
    for (const touch of event.changedTouches) {
      const known = fingers.has(touch.identifier);
      if (event.type === 'touchstart' || (event.type === 'touchmove' && known)) {
        place(touch);
        ours = true;
      } else if (known) {
        fingers.delete(touch.identifier);
        ours = true;
      }
    }
    // A finger whose end was never told (a touch taken over by the browser) is let go.
    const current = new Set(Array.from(event.touches, touch => touch.identifier));
    for (const identifier of fingers.keys()) {
      if (!current.has(identifier)) fingers.delete(identifier);
    }
    mark();
    if (ours && event.cancelable) event.preventDefault();
  }

  const options = {passive: false, capture: true};
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    document.addEventListener(type, touched, options);
  }
  // iOS zooms on a pinch of its own ("gesture" events), whatever the touches say.
  document.addEventListener('gesturestart', event => event.preventDefault(), options);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) letGo();
  });
  window.addEventListener('keydown', () => show(false), true);

  window.Module.touchKey = name => {
    let held = tapped.delete(name);
    for (const control of fingers.values()) {
      held = held || (control !== null && label(control) === name);
    }
    return held;
  };
  window.Module.onGamepadUsed = () => show(false);

  show(window.matchMedia('(pointer: coarse)').matches);
})();
